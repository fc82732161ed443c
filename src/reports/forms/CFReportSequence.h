#pragma once

#include "reports/forms/CFDisplaySequence.h"
#include "reports/forms/FDisplaySequence.h"

namespace tavo {

/// Wrapper of "Report Display Sequence".
class CFReportSequence : public CFDisplaySequence<FReportSequence> {};

}  // namespace tavo
