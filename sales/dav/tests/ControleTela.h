#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace korvel::test {

// A control of a screen by its object name (gd_Item, Fichario…), as a user's script reaches it; raises when the
// screen holds no control or more than one of that name and type.
template <class T> T& Controle(QObject& pTela, const char* pNome) {
    T* achado = nullptr;
    int achados = 0;
    for (QObject* o : pTela.findChildren<QObject*>(QString::fromLatin1(pNome)))
        if (T* c = dynamic_cast<T*>(o)) {
            achado = c;
            ++achados;
        }
    if (achados != 1)
        throw std::logic_error(std::to_string(achados) + " controles " + pNome + " na tela " +
                               pTela.objectName().toStdString());
    return *achado;
}

} // namespace korvel::test
