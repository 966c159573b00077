/*
 * Defines the defaulted constructor through which descendants build this abstract loader.
 */
#include "fiscal/intake/KVUSangriaOuReforcoLoadDAO.h"

TSangriaOuReforcoLoadDAO::TSangriaOuReforcoLoadDAO() = default;
