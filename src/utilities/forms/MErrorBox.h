#pragma once

#include <exception>

/// The message box of an unexpected error inside a window's own routine.
namespace tavo::MErrorBox {

/// Shows "Error#" + number + ": " + description with the critical icon and
/// the application title; an error that is no run-time error shows number 0
/// and its text.
void ShowRunTimeError(const std::exception& error);

}  // namespace tavo::MErrorBox
