#pragma once

#include <exception>

/// Messages the rate windows share.
namespace tavo::MRateMessages {

/// "Error#" + number + ": " + description of an error raised inside a
/// window's own routine (critical icon, application title); an error that is
/// no run-time error shows number 0 and its text.
void ShowRunTimeError(const std::exception& error);

}  // namespace tavo::MRateMessages
