// The administration library is assembled from its folder targets; this unit
// gives the shared object a home and its version.
namespace tavo {
extern "C" const char* TavoAdminLib41Version() { return "4.1.0"; }
}  // namespace tavo
