#pragma once

// The program's composition root: the screens, dialogs and searches of the higher folders registered with the
// shell before it starts.
void RegistraModulosVendalo();
