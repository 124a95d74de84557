#include "screen_registration.h"

#if __has_include("reports/u_frmRaport.h")
#include "reports/u_frmRaport.h"
#define KVO_HAVE_RAPORT 1
#endif

// Each part of the program that brings screens adds its registration call
// here (the parts are static libraries: a call from the program is what
// links them in).
void registerScreens() {
#ifdef KVO_HAVE_RAPORT
    kvo::reports::registerMenuActions();  // "Liste"
#endif
}
