#include "screen_registration.h"

#if __has_include("masterdata/u_frmTickListDialogs.h")
#include "masterdata/u_frmTickListDialogs.h"
#define KVO_HAVE_TICKLISTS 1
#endif
#if __has_include("reports/u_frmRaport.h")
#include "reports/u_frmRaport.h"
#define KVO_HAVE_RAPORT 1
#endif

// Each part of the program that brings screens adds its registration call
// here (the parts are static libraries: a call from the program is what
// links them in).
void registerScreens() {
#ifdef KVO_HAVE_TICKLISTS
    kvo::masterdata::installTickListDialogs();  // selection dialogs of the report builders
#endif
#ifdef KVO_HAVE_RAPORT
    kvo::reports::registerMenuActions();  // "Liste"
#endif
}
