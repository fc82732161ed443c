#pragma once

#include <string>

namespace tavo {

/// Priority classes (the Windows numbers).
enum EPriorityClass : long {
    EPriorityClass_Unknown = 0,
    EPriorityClass_Realtime = 256,
    EPriorityClass_High = 128,
    EPriorityClass_AboveNormal = 32768,
    EPriorityClass_Normal = 32,
    EPriorityClass_BelowNormal = 16384,
    EPriorityClass_Idle = 64,
};

/// The priority class of a process, by default this one. Classes map to nice
/// values: Idle 19, Below Normal 10, Normal 0, Above Normal -5, High -10; a
/// process under a real-time scheduling policy reads as Realtime.
class CWin32Process {
  public:
    CWin32Process() { Class_Initialize(); }

    /// Sets Id to this process's id.
    void Class_Initialize();
    long Id() const { return id_; }
    void Id(long value) { id_ = value; }

    /// True for Normal, Idle, High, Below Normal and Above Normal (not Realtime).
    static bool IsValidPriorityClass(long PriorityClass);

    /// The class of process Id; Unknown when it cannot be read. Nice values
    /// between the mapped ones read as the nearest class.
    EPriorityClass PriorityClass() const;
    /// Sets the class of process Id; a class IsValidPriorityClass refuses sets
    /// Below Normal. Nothing is reported when the process cannot be changed.
    void PriorityClass(long value) const;

    /// "Normal", "Idle", "High", "Below Normal", "Above Normal"; "" otherwise.
    std::string PriorityClassAsString() const;
    /// Takes those names in any case, with or without the blank; any other
    /// text sets Below Normal.
    void PriorityClassAsString(const std::string& value) const;
    /// The class such a name stands for (Below Normal for any other text).
    static long PriorityClassOfText(const std::string& value);

    /// Sleeps that many milliseconds; a negative value does nothing.
    static void Sleep(long NumMilliseconds);
    /// Gives up the rest of the time slice.
    static void Yield();

    /// The nice value of a class (valid classes only).
    static int NiceOf(long priorityClass);

  private:
    long id_ = 0;
};

}  // namespace tavo
