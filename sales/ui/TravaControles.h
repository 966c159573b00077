#pragma once

class QWidget;

// Locks (0) or unlocks (1) the data controls of a container. A lock remembers the controls that were
// disabled already, and the unlock leaves those disabled; up to 15 containers are locked at a time.
void TravaControles(QWidget* pContainer, int pHabilita);
