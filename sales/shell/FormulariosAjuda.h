#pragma once

// The about box, the shortcut help and the big message in the form registry.
void RegistraFormulariosAjuda();
