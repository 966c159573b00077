#pragma once

#include "platform/ui/TImageList.h"

// The shared picture lists of the forms (16 and 24 pixels), filled by the program at start-up.
TImageList& ImagensFormularios16();
TImageList& ImagensFormularios24();
// The list the button pictures come from; none until the program sets one.
TImageList*& ListaImagensBotoes();
