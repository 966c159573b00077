#include "fiscal/middleware/KVUQueryDAO.h"

// A DAO without a query (one that reads an XML document) walks nothing.

TQueryDAO::~TQueryDAO() {
    if (Query)
        FechaQuery();
}

void TQueryDAO::Inicia() {
    AbreQuery();
}

void TQueryDAO::AbreQuery() {
    if (Query)
        Query->Open();
}

void TQueryDAO::Next() {
    if (Query)
        Query->Next();
}

void TQueryDAO::First() {
    if (Query)
        Query->First();
}

bool TQueryDAO::Eof() {
    return !Query || Query->Eof();
}

void TQueryDAO::FechaQuery() {
    if (Query && Query->Active())
        Query->Close();
}
