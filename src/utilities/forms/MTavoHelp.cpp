/*
 * Routes F1 to one shared help object, setting the topic first because ShowHelp takes none; the
 * key counts as handled even when help fails.
 */
#include "utilities/forms/MTavoHelp.h"

#include "host/Host.h"
#include "utilities/forms/CTavoHelp.h"

namespace tavo::MTavoHelp {

CTavoHelp& GetHelpInstance() {
    static CTavoHelp help;
    return help;
}

bool HandleHelpKey(int keyCode, int /*shift*/, const std::string& helpTopic) {
    if (keyCode != KeyF1) return false;
    CTavoHelp& help = GetHelpInstance();
    help.HelpTopic(helpTopic);
    if (!help.ShowHelp()) host::MsgBox(help.LastErrorMessage(), host::vbCritical, host::AppTitle);
    return true;
}

}  // namespace tavo::MTavoHelp
