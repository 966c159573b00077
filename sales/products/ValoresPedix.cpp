/*
 * Holds the one shared TValoresPedix, created on first use.
 */
#include "sales/products/ValoresPedix.h"

TValoresPedix& ValoresPedix() {
    static TValoresPedix valores;
    return valores;
}
