// Gives the precompiled-header target a source that defines one integer.
int korvel_pch_host;
