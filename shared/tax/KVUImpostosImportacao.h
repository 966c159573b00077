#pragma once

// Import data of a product.
class TImpostosImportacao {
public:
    double AliqII = 0;
};
