// The application's own code grows in this library; this file keeps it non-empty meanwhile.
namespace menuvia {
const char* programFamily() { return "Menuvia"; }
}  // namespace menuvia
