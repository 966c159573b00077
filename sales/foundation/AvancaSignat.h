#pragma once

class TField;

// Moves the row version on: null or 0 counts as 2; forward, positive versions cycle 2..98 and negative
// ones -2..-98; not forward, the version changes sign.
void AvancaSignat(bool pAvanca, TField& pCampo);
