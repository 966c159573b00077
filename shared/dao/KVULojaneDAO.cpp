/*
 * Makes building a DAO without a connection argument fail at run time.
 */
#include "shared/dao/KVULojaneDAO.h"

#include "shared/base/KVUKorvelException.h"

TLojaneDAO::TLojaneDAO() {
    throw TKorvelException("Não é permitido instanciar o objeto com essa assinatura do método.");
}
