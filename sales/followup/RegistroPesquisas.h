#pragma once

// Registers the DAV search and its data module with the application, which creates them at start-up.
void RegistraPesquisasAcompanhamento();
