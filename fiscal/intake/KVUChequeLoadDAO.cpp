/*
 * Defines the protected constructor that concrete cheque loaders build upon.
 */
#include "fiscal/intake/KVUChequeLoadDAO.h"

TChequeLoadDAO::TChequeLoadDAO() = default;
