#pragma once

#include <functional>
#include <memory>
#include <string>

#include "processing/IComponentProgram.h"
#include "processing/IProcessingEngine.h"
#include "processing/ITextFileSort.h"

/// Creation of the engines of a processing run by ProgID. No engine is built
/// into the library: an engine is a program registered in the classes hive
/// (`win::Components`, kind Program) under its ProgID. The sort is a
/// registered program when one is registered for its ProgID, else the
/// library's own `CTextFileSort`.
namespace tavo::MProcessingEngines {

inline constexpr const char* AccountEngineProgID = "TAVOACCT.TAVOACCT";
inline constexpr const char* BillEngineProgID = "TAVOBILL.TAVOBILL";
inline constexpr const char* SortProgID = "TavoSort.CTextFileSort";
/// The account engine's resource library, looked up in the engine's folder.
inline constexpr const char* ResourceLibraryName = "TavoResr1.dll";

/// Installs what starts registered programs in place of the
/// component-program protocol client (`CComponentProgramClient`), which
/// starts them by default; an empty starter puts the client back.
void SetProgramStarter(ComponentProgramStarter starter);

/// The engine registered for `progId`, its program started; nullptr with the
/// reason ("The class 'TAVOACCT.TAVOACCT' is not registered.", or why its
/// program could not start). While an answer is awaited the thread yields to
/// the window about every 50 ms, then asks `cancel` (when given): True stops
/// the program and gives the request up (run-time error 18). The program
/// inherits `heldDescriptor` (a run's definition lock) when it is not -1 and
/// holds it while it lives.
std::unique_ptr<IProcessingEngine> CreateEngine(const std::string& progId, std::string& reason,
                                                std::function<bool()> cancel = {},
                                                int heldDescriptor = -1);

/// The sort: the program registered for `SortProgID`, else the built-in one.
/// nullptr with the reason when a registered program cannot start. `cancel`
/// and `heldDescriptor` as for `CreateEngine`.
std::unique_ptr<ITextFileSort> CreateSort(std::string& reason, std::function<bool()> cancel = {},
                                          int heldDescriptor = -1);

/// Where the implementation of a class is, for the version displays. Every
/// lookup stands on its own.
struct Location {
    /// False when the ProgID is not registered (and it is not the sort).
    bool found = false;
    /// The registered file, or the library's own file for the built-in sort.
    std::string path;
    /// Its file version ("4.1.2200.0"), "" when it has none.
    std::string fileVersion;
    /// True for the built-in sort.
    bool builtIn = false;
};
Location Locate(const std::string& progId);

/// The version of a file as the version displays show it: registered for a
/// class whose file it is, or read from a versioned library name; "" for a
/// missing file or one without a version.
std::string FileVersionOf(const std::string& path);

}  // namespace tavo::MProcessingEngines
