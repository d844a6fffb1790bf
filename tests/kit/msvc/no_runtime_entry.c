/* The entry point of a program linked without a C runtime: nothing runs before main,
 * and the process ends with main's result. */
#include <windows.h>

int main(void);

void NoRuntimeEntry(void) {
    ExitProcess((UINT)main());
}
