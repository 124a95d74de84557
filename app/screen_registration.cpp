#include "screen_registration.h"

#include "reports/u_frmRaport.h"

// Each part of the program that brings screens adds its registration call
// here (the parts are static libraries: a call from the program is what
// links them in).
void registerScreens() {
    kvo::reports::registerMenuActions();  // "Liste"
}
