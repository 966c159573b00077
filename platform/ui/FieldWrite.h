#pragma once

#include <string>

class TDataSet;
class TField;

// Puts a text a control edited into its field, beginning an edit when the dataset browses. False when the field
// refuses it: the user is told as the program tells errors (nothing may leave a Qt event handler), and the edit
// begun for this text is given up.
bool WriteFieldText(TDataSet& dataSet, TField& field, const std::string& text);
