#pragma once

// Loads OpenSSL's legacy provider (beside the default one) once, for the ciphers of older PKCS #12 files.
void LoadLegacyProviderOnce();
