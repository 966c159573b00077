#pragma once

#include "sales/customers/ServicosParceiro.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <string>
#include <vector>

template <class... I> struct TServicos {};
// Every interface the lower folders call and the composition root implements.
using TServicosVendalo =
    TServicos<IServicosPesquisa, IBloqueioAcesso, IIdentificacaoUsuario, ISolicitacaoAutorizacao, IDataPromessa,
              ILancamentosFinanceiros, IValoresPedix, IBuscaSimilar, IPesquisaDavEtiquetas, IDialogosParceiro,
              IParceiroDAV, IPesquisaGradeParceiro, IDavSugestao, IPlanosProduto>;

// The program's composition root: the screens, dialogs and searches of the higher folders registered with the
// shell, and the implementations of the interfaces the lower folders call, before the program starts.
void RegistraModulosVendalo();

// What the program needs and nobody registered: each interface ("Serviço não registrado: IBloqueioAcesso") and
// each form class the main window's screens open ("Formulário não registrado: TfrmPedix").
std::vector<std::string> ModulosAusentesVendalo();
// Raises one error naming every missing one; nothing when all are registered.
void VerificaModulosVendalo();
// The start's check: false when something is missing, its names then on stderr and, when the program has a
// display, in a message box.
bool ConfereModulosVendalo();
