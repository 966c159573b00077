#pragma once

// Waits the milliseconds while the application goes on handling its events; returns early
// when the application is closing (or there is none).
void Aguarda(int pMilissegundos);
