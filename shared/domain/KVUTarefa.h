/*
 * Describes a task by plain fields and six related objects, which it owns. The readers go through
 * CriaSeAusente, so reading can change the task, and they are therefore not const. The SetObj
 * methods replace an object and destroy the one held before. TTarefaHelper joins branch and
 * sequence into the key.
 */
#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUCriacaoTardia.h"
#include "shared/domain/KVUModulo.h"
#include "shared/domain/KVUPacoteDeTrabalho.h"
#include "shared/domain/KVUSituacaoDeTarefa.h"
#include "shared/domain/KVUTipoDeTarefa.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A task a quote or service DAV can be linked to; it owns its six sub-objects, each created
// empty on first read.
class TTarefa : public TKorvelObject {
public:
    explicit TTarefa(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string Filial;
    std::string Sequen;
    TEnumCobrancaDeTarefa Cobranca = TEnumCobrancaDeTarefa::TEnumCobrancaDeTarefa_ADefinir;
    TDateTime AtualizadoEm;
    int Prioridade = 9;
    int PercentualDeConclusao = 0;
    int Signat = 0;
    // Held apart from the field of the same name in Tipo(); neither updates the other, and their
    // defaults differ, Workflow here and Ambos there.
    TEnumClassificacaoDeTipoDeTarefa ClassificacaoDoTipo =
        TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Workflow;
    int HorasPrevistas = 0;
    TDateTime DataFimProjetada;
    std::string Versao;
    std::string Titulo;
    std::string Solicitacao;
    std::string Documentacao;

    // The task keeps ownership of what this returns, so the caller must not delete it. As with the
    // other five readers, the pointer is good until the matching SetObj call or the end of the
    // task.
    TUsuario* UsuarioRegistrador() { return CriaSeAusente(FUsuarioRegistrador); }
    TUsuario* UsuarioResponsavel() { return CriaSeAusente(FUsuarioResponsavel); }
    TPacoteDeTrabalho* PacoteDeTrabalho() { return CriaSeAusente(FPacoteDeTrabalho); }
    TModulo* Modulo() { return CriaSeAusente(FModulo); }
    TTipoDeTarefa* Tipo() { return CriaSeAusente(FTipo); }
    TSituacaoDeTarefa* Situacao() { return CriaSeAusente(FSituacao); }

    // Pointers read earlier from UsuarioRegistrador() dangle after this call. Passing null empties
    // the slot, and the next read creates a blank user.
    void SetObjUsuarioRegistrador(std::unique_ptr<TUsuario> Value) { FUsuarioRegistrador = std::move(Value); }
    void SetObjUsuarioResponsavel(std::unique_ptr<TUsuario> Value) { FUsuarioResponsavel = std::move(Value); }
    void SetObjPacoteDeTrabalho(std::unique_ptr<TPacoteDeTrabalho> Value) { FPacoteDeTrabalho = std::move(Value); }
    void SetObjModulo(std::unique_ptr<TModulo> Value) { FModulo = std::move(Value); }
    void SetObjTipo(std::unique_ptr<TTipoDeTarefa> Value) { FTipo = std::move(Value); }
    void SetObjSituacao(std::unique_ptr<TSituacaoDeTarefa> Value) { FSituacao = std::move(Value); }

private:
    // Can be null until the first read or set, so go through the reader instead of using the field
    // directly.
    std::unique_ptr<TUsuario> FUsuarioRegistrador;
    std::unique_ptr<TUsuario> FUsuarioResponsavel;
    std::unique_ptr<TPacoteDeTrabalho> FPacoteDeTrabalho;
    std::unique_ptr<TModulo> FModulo;
    std::unique_ptr<TTipoDeTarefa> FTipo;
    std::unique_ptr<TSituacaoDeTarefa> FSituacao;
};

class TTarefaHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen) {
        // An empty branch gives an empty key even when pSequen is filled.
        return pFilial.empty() ? std::string() : pFilial + pSequen;
    }
};
