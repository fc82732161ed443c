/*
 * Finds the class registered under a ProgID, starts its program and wraps it as a processing
 * engine or a sort. `CreateEngine` and `CreateSort` both start programs through `StartProgram`,
 * which uses the one replaceable starter held by `Starter`. `Locate` makes the same choice between
 * a registered and the built-in sort but starts nothing, so a version display can name the sort
 * that a run would use.
 */
#include "processing/MProcessingEngines.h"

#include <filesystem>

#include <dlfcn.h>

#include "processing/CComponentProgramClient.h"
#include "processing/CEngineProgram.h"
#include "processing/CTextFileSort.h"
#include "utilities/CVerInfo.h"
#include "utilities/MAppYield.h"
#include "win/Components.h"

namespace tavo::MProcessingEngines {

namespace {

// A function-local static is set up on first use, so the starter is ready even when it is called
// for while other static objects are still being initialised.
ComponentProgramStarter& Starter() {
    static ComponentProgramStarter starter = &CComponentProgramClient::Start;
    return starter;
}

void YieldToWindow() {
    MAppYield::YieldIfInputPending(false);
}

/// The program of a registered class, started; nullptr with the reason.
std::unique_ptr<IComponentProgram> StartProgram(const win::Component& component,
                                                std::function<bool()> cancel, int heldDescriptor,
                                                std::string& reason) {
    // `CreateEngine` relies on this check; `CreateSort` has already answered any other kind with
    // the built-in sort.
    if (component.kind != win::ComponentKind::Program) {
        reason = "The class '" + component.progId + "' is not registered as a program.";
        return nullptr;
    }
    std::unique_ptr<IComponentProgram> program = Starter()(
        component, ProgramWait{&YieldToWindow, std::move(cancel), heldDescriptor}, reason);
    // Gives the caller a text to show even when the starter returned null without one.
    if (program == nullptr && reason.empty()) {
        reason = "The program '" + component.file.string() + "' could not be started.";
    }
    return program;
}

/// The file this code was loaded from: the shared library, or the program
/// that links it statically.
std::string OwnFile() {
    Dl_info info{};
    // `dladdr` maps this function's own address to the file that holds it, which is the shared
    // library and not the running program when the code was loaded from one.
    if (::dladdr(reinterpret_cast<const void*>(&OwnFile), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : file.string();
}

}  // namespace

void SetProgramStarter(ComponentProgramStarter starter) {
    // An empty `std::function` would throw `std::bad_function_call` at the next start, so the
    // default takes its place.
    Starter() = starter ? std::move(starter) : &CComponentProgramClient::Start;
}

std::unique_ptr<IProcessingEngine> CreateEngine(const std::string& progId, std::string& reason,
                                                std::function<bool()> cancel, int heldDescriptor) {
    reason.clear();
    win::Component component;
    if (!win::Components::Find(progId, component, reason)) return nullptr;
    std::unique_ptr<IComponentProgram> program =
        StartProgram(component, std::move(cancel), heldDescriptor, reason);
    if (program == nullptr) return nullptr;
    return std::make_unique<CEngineProgram>(progId, std::move(program));
}

std::unique_ptr<ITextFileSort> CreateSort(std::string& reason, std::function<bool()> cancel,
                                          int heldDescriptor) {
    reason.clear();
    win::Component component;
    std::string notFound;
    // The lookup's text goes to `notFound` and not to `reason`, because a sort that is not
    // registered is no failure here.
    if (!win::Components::Find(SortProgID, component, notFound) ||
        component.kind != win::ComponentKind::Program) {
        return std::make_unique<CTextFileSort>(std::move(cancel), heldDescriptor);
    }
    std::unique_ptr<IComponentProgram> program =
        StartProgram(component, std::move(cancel), heldDescriptor, reason);
    // A registered sort that cannot start is reported to the caller; the built-in one does not
    // step in for it.
    if (program == nullptr) return nullptr;
    return std::make_unique<CSortProgram>(SortProgID, std::move(program));
}

std::string FileVersionOf(const std::string& path) {
    if (path.empty()) return {};
    CVerInfo info;
    info.FileName(path);
    return info.FileVersion();
}

Location Locate(const std::string& progId) {
    Location location;
    win::Component component;
    std::string notFound;
    const bool registered = win::Components::Find(progId, component, notFound);
    const bool isSort = progId == SortProgID;
    // Must stay the same test as in `CreateSort`, or the display would name a sort that a run does
    // not use.
    if (isSort && (!registered || component.kind != win::ComponentKind::Program)) {
        location.found = true;
        location.builtIn = true;
        location.path = OwnFile();
        location.fileVersion = FileVersionOf(location.path);
        return location;
    }
    // The kind is not tested for other classes, so `found` means registered, not that the class
    // can be started.
    if (!registered) return location;
    location.found = true;
    location.path = component.file.string();
    location.fileVersion = FileVersionOf(location.path);
    return location;
}

}  // namespace tavo::MProcessingEngines
