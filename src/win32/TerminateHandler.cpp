// What the C++ runtime does with an exception nobody caught, until a binary sets a handler of its
// own (wrenfold.exe does, early: it shows the held windows first): end the process with abort().
//
// The GNU runtime's default does the same after printing the exception's type to standard error,
// which none of our windowed binaries has. To print it, it demangles the type's name: that pulls the
// whole demangler and, through it, printf's floating-point formatting into every binary, some 60 KiB
// of code each. Defining the default here, in an object linked into each binary (never in a static
// library, whose members are only pulled for what is still missing), leaves the runtime's own out.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
