/*
 * Assembles the product label report: the print rows feed the main pipeline, the four
 * characterisation datasets are added beside it, and the built-in template is parsed before the
 * report and its designer are registered.
 */
#include "sales/products/KVFRETIQ.h"

#include "platform/report/ReportTemplate.h"
#include "sales/products/KVDETQPR.h"

TfrmEtiquetasProdutos::TfrmEtiquetasProdutos(TdmEtiquetasProd& pDados, const TListasCaracterizacao& pCaracterizacoes)
    : dsgEtiquetasProd(&rpEtiquetasProd) {
    Name = "frmEtiquetasProdutos";
    rpEtiquetasProd.Name = "rpEtiquetasProd";
    dsgEtiquetasProd.Name = "dsgEtiquetasProd";
    auto pipeline = std::make_unique<TPipelineEtiquetas>(
        "plEtiquetasProd", pDados.Impressao, pDados.qrImpressao, [this, &pDados, &pCaracterizacoes] {
            // RecNo counts from 1 and the handler takes an index from 0, so record 1 passes 0.
            // Both arguments are captured by reference and must outlive this form.
            pDados.qrImpressaoAfterScroll(plEtiquetasProd->RecNo() - 1, pCaracterizacoes);
        });
    // The plain pointer is taken before the move hands ownership to the report; the scroll
    // callback above reads it.
    plEtiquetasProd = pipeline.get();
    rpEtiquetasProd.AddPipeline(std::move(pipeline));
    rpEtiquetasProd.AddDataSet("pl_CaracterizacaoPro", pDados.qr_CaracterizacaoPro);
    rpEtiquetasProd.AddDataSet("pl_CaracterizacaoGra", pDados.qr_CaracterizacaoGra);
    rpEtiquetasProd.AddDataSet("pl_CaracterizacaoCli", pDados.qr_CaracterizacaoCli);
    rpEtiquetasProd.AddDataSet("pl_CaracterizacaoEnd", pDados.qr_CaracterizacaoEnd);
    rpEtiquetasProd.DeviceType = "Screen";
    rpEtiquetasProd.SetTemplate(ParseReportTemplate(ModeloEtiquetasProd(), "EtiquetasProd.rtm"));
    RegistraRelatorio(rpEtiquetasProd);
    RegistraDesigner(dsgEtiquetasProd);
}
