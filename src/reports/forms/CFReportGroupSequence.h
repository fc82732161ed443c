#pragma once

#include "reports/forms/CFDisplaySequence.h"
#include "reports/forms/FDisplaySequence.h"

namespace tavo {

/// Wrapper of "Report Group Display Sequence".
class CFReportGroupSequence : public CFDisplaySequence<FReportGroupSequence> {};

}  // namespace tavo
