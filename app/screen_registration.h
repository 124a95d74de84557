#pragma once
// Connects the screens of every part of the program to the menu and the
// shared services (menu node actions, translator ...). Called once by main()
// before start-up.
void registerScreens();
