#pragma once

#include <vector>

class TImageList;

// The pictures of the tree menu, of the DAV states and of the item marks, drawn by the program in the 16 and the
// 24 pixel lists over the numbered pictures of the strips.
void DesenhaIconesPrograma(TImageList& p16, TImageList& p24);
// The numbers that DesenhaIconesPrograma draws.
std::vector<int> NumerosIconesPrograma();
