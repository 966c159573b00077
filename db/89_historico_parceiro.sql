-- The customer history: the registration log, the questionnaire answers, and the event views the history screen
-- reads (one per kind of event and their union TV_EVE). Every view gives the same typed columns; a kind whose
-- records no table of this schema holds gives them over no rows.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Changes to a partner's registration: one line per change, with the user, the time and, when the writing
-- session registered its access, its access-register row. The checkout's partner writer names neither branch
-- nor sequence: the sequence then comes from its own counter.
CREATE SEQUENCE sqtlcli;
CREATE TABLE tl_cli (
    codfil VARCHAR(3),
    sequen VARCHAR(10) NOT NULL DEFAULT lpad(CAST(nextval('sqtlcli') AS VARCHAR(10)), 10, ' '),
    filcli VARCHAR(3) NOT NULL,
    codcli VARCHAR(6) NOT NULL,
    datope TIMESTAMP DEFAULT LOCALTIMESTAMP(0),
    filusu VARCHAR(3),
    codusu VARCHAR(6),
    msglog VARCHAR(4000),
    coduid INTEGER,
    CONSTRAINT uq_tl_cli UNIQUE (codfil, sequen)
);
CREATE INDEX ix_tl_cli_cli ON tl_cli (filcli, codcli);

-- The questionnaire answers KV_RES are in 89_cadastro_parceiros.sql (loaded first).

-- The columns of an event row, over no rows: the kinds without records.
CREATE VIEW tv_eve_vazio AS
SELECT CAST(NULL AS VARCHAR(3)) AS tipeve, CAST(NULL AS VARCHAR(40)) AS deseve, CAST(NULL AS VARCHAR(3)) AS codfil,
       CAST(NULL AS VARCHAR(40)) AS eve_id, CAST(NULL AS TIMESTAMP) AS datope, CAST(NULL AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, CAST(NULL AS VARCHAR(3)) AS filcli,
       CAST(NULL AS VARCHAR(6)) AS codcli, CAST(NULL AS VARCHAR(20)) AS chveve, CAST(NULL AS NUMERIC(15,2)) AS vlreve,
       CAST(NULL AS CHAR(1)) AS flgest, CAST(NULL AS TEXT) AS msgeve, CAST(NULL AS INTEGER) AS coreve,
       CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
 WHERE FALSE;

-- Registration changes; the configuration's default customer is left out.
CREATE VIEW tv_eve_log AS
SELECT CAST('LOG' AS VARCHAR(3)) AS tipeve, CAST('Cadastro' AS VARCHAR(40)) AS deseve, log.codfil,
       CAST(log.filcli || '.' || LTRIM(log.codcli) AS VARCHAR(40)) AS eve_id, log.datope,
       CAST(' ' AS VARCHAR(30)) AS siteve, log.filusu, log.codusu, log.filcli, log.codcli,
       CAST(' ' AS VARCHAR(20)) AS chveve, CAST(0.00 AS NUMERIC(15,2)) AS vlreve, CAST(' ' AS CHAR(1)) AS flgest,
       CAST(log.msglog || CASE WHEN uid.coduid IS NULL THEN ''
                               ELSE ' [Usuarios SO: ' || COALESCE(uid.useros, '') || '] [Estação: ' ||
                                    COALESCE(uid.nommaq, '') || '] [Versão da Base de Dados: ' ||
                                    COALESCE(CAST(uid.verbas AS VARCHAR(20)), '') || '] [Versão do Sistema: ' ||
                                    COALESCE(uid.versis, '') || '] [Módulo: ' || COALESCE(uid.nomsis, '') || ']'
                          END AS TEXT) AS msgeve,
       CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM tl_cli log
  LEFT JOIN kv_usu usu ON usu.filusu = log.filusu AND usu.codusu = log.codusu
  LEFT JOIN kv_uid uid ON uid.coduid = log.coduid
 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg cfg WHERE cfg.vc_filcli = log.filcli AND cfg.vc_codcli = log.codcli);

-- Issued sales: 'A' open, 'Q' settled, 'C' cancelled, 'Y' renegotiated.
CREATE VIEW tv_eve_ven AS
SELECT CAST('VEN' AS VARCHAR(3)) AS tipeve, CAST('Venda' AS VARCHAR(40)) AS deseve, ven.codfil,
       CAST(TRIM(ven.codser) || '/' || TRIM(ven.numecf) || '-' || TRIM(ven.numnot) AS VARCHAR(40)) AS eve_id,
       ven.dathor AS datope,
       CAST(CASE ven.flgest WHEN 'A' THEN 'Em Aberto' WHEN 'Q' THEN 'Quitada' WHEN 'C' THEN 'Cancelada'
                            WHEN 'Y' THEN 'Renegociada' ELSE ven.flgest END AS VARCHAR(30)) AS siteve,
       ven.filusu, ven.codusu, ven.filcli, ven.codcli, CAST(ven.sequen AS VARCHAR(20)) AS chveve,
       CAST(ven.vlrliq AS NUMERIC(15,2)) AS vlreve, CAST(ven.flgest AS CHAR(1)) AS flgest,
       CAST(NULL AS TEXT) AS msgeve, CAST(CASE ven.flgest WHEN 'C' THEN 0 ELSE 1 END AS INTEGER) AS coreve,
       CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame, CAST(pla.despgt AS VARCHAR(60)) AS despgt
  FROM kv_ven ven
  LEFT JOIN kv_pla pla ON pla.filpgt = ven.filpgt AND pla.codpgt = ven.codpgt;

-- The instalments of the partner's sales; the key is the sale, the instalment and the sub-instalment.
CREATE VIEW tv_eve_rec AS
SELECT CAST('REC' AS VARCHAR(3)) AS tipeve, CAST('Conta a Receber' AS VARCHAR(40)) AS deseve, rec.codfil,
       CAST(TRIM(ven.codser) || '/' || TRIM(ven.numecf) || '-' || TRIM(ven.numnot) || ' ' || rec.numpar ||
            '/' || TRIM(rec.subpar) AS VARCHAR(40)) AS eve_id,
       ven.dathor AS datope,
       CAST(CASE rec.flgest WHEN 'A' THEN 'Em Aberto' WHEN 'P' THEN 'Paga' WHEN 'C' THEN 'Cancelada'
                            WHEN 'X' THEN 'Estornada' ELSE rec.flgest END AS VARCHAR(30)) AS siteve,
       rec.filusu, rec.codusu, ven.filcli, ven.codcli,
       CAST(rec.sequen || LPAD(CAST(rec.numpar AS VARCHAR(2)), 2, ' ') || rec.subpar AS VARCHAR(20)) AS chveve,
       rec.vlrpar AS vlreve, rec.flgest, CAST(NULL AS TEXT) AS msgeve,
       CAST(CASE rec.flgest WHEN 'P' THEN 1 ELSE 0 END AS INTEGER) AS coreve, rec.datven, rec.pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_rec rec
  JOIN kv_ven ven ON ven.codfil = rec.codfil AND ven.sequen = rec.sequen;

-- Receipts of titles: the paid instalments, on the day they were paid.
CREATE VIEW tv_eve_ptr AS
SELECT CAST('PTR' AS VARCHAR(3)) AS tipeve, CAST('Recebimento de Título' AS VARCHAR(40)) AS deseve, rec.codfil,
       rec.eve_id, rec.pagame AS datope, rec.siteve, rec.filusu, rec.codusu, rec.filcli, rec.codcli, rec.chveve,
       rec.vlreve, rec.flgest, rec.msgeve, rec.coreve, rec.datven, rec.pagame, rec.despgt
  FROM tv_eve_rec rec
 WHERE rec.pagame IS NOT NULL;

-- Receivable titles, in the purchase states: 'A' open, 'Q' settled, 'D' given back.
CREATE VIEW tv_eve_trc AS
SELECT CAST('TRC' AS VARCHAR(3)) AS tipeve, CAST('Título a Receber' AS VARCHAR(40)) AS deseve, rec.codfil,
       rec.eve_id, rec.datope, rec.siteve, rec.filusu, rec.codusu, rec.filcli, rec.codcli, rec.chveve, rec.vlreve,
       CAST(CASE rec.flgest WHEN 'P' THEN 'Q' WHEN 'C' THEN 'D' WHEN 'X' THEN 'D' ELSE rec.flgest END AS CHAR(1))
           AS flgest,
       rec.msgeve, rec.coreve, rec.datven, rec.pagame, rec.despgt
  FROM tv_eve_rec rec;

-- The partner's cheques.
CREATE VIEW tv_eve_chr AS
SELECT CAST('CHR' AS VARCHAR(3)) AS tipeve, CAST('Cheque' AS VARCHAR(40)) AS deseve, chr.codfil,
       CAST(TRIM(chr.codbco) || '/' || TRIM(chr.codage) || '-' || TRIM(chr.numche) AS VARCHAR(40)) AS eve_id,
       chr.datope,
       CAST(CASE chr.flgest WHEN 'A' THEN 'A Depositar' WHEN 'X' THEN 'Cancelado' WHEN 'B' THEN 'Cobrado'
                            WHEN 'C' THEN 'Compensado' WHEN 'D' THEN 'Depositado' WHEN 'V' THEN 'Devolvido'
                            WHEN 'P' THEN 'Pré-Descontado' WHEN 'S' THEN 'Substituído' ELSE chr.flgest END
            AS VARCHAR(30)) AS siteve,
       chr.filusu, chr.codusu, chr.filcli, chr.codcli, CAST(chr.sequen AS VARCHAR(20)) AS chveve,
       chr.vlrche AS vlreve, chr.flgest, CAST(chr.obslog AS TEXT) AS msgeve,
       CAST(CASE chr.flgest WHEN 'V' THEN 1 ELSE 0 END AS INTEGER) AS coreve, chr.datven, chr.pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_chr chr;

-- The documents table of this schema holds no partner: no paid document is a partner's event.
CREATE VIEW tv_eve_dop AS SELECT * FROM tv_eve_vazio;

-- DAVs, DAV-OS and pre-sales of the partner.
CREATE VIEW tv_eve_orcamentos AS
SELECT CAST(CASE orc.tipped WHEN 'S' THEN 'DOS' WHEN 'P' THEN 'PRE' ELSE 'ORC' END AS VARCHAR(3)) AS tipeve,
       CAST(CASE orc.tipped WHEN 'S' THEN 'DAV-OS' WHEN 'P' THEN 'Pré-Venda' ELSE 'DAV' END AS VARCHAR(40)) AS deseve,
       orc.codfil, CAST(TRIM(orc.numped) AS VARCHAR(40)) AS eve_id, orc.ped_em AS datope,
       CAST(CASE orc.flgest WHEN 'A' THEN 'Em Aberto' WHEN 'C' THEN 'Cancelado' WHEN 'E' THEN 'Entregue / Concluído'
                            WHEN 'O' THEN 'Entregue / Concluído' WHEN '2' THEN 'Autorizado'
                            WHEN '0' THEN 'Reprovado' ELSE orc.flgest END AS VARCHAR(30)) AS siteve,
       orc.filusu, orc.codusu, orc.filcli, orc.codcli, CAST(orc.numped AS VARCHAR(20)) AS chveve,
       CAST(orc.vlrtot AS NUMERIC(15,2)) AS vlreve,
       CAST(CASE orc.flgest WHEN 'O' THEN 'E' WHEN 'R' THEN 'A' ELSE orc.flgest END AS CHAR(1)) AS flgest,
       CAST(orc.observ AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven,
       CAST(NULL AS TIMESTAMP) AS pagame, CAST(pla.despgt AS VARCHAR(60)) AS despgt
  FROM kv_orc orc
  LEFT JOIN kv_pla pla ON pla.filpgt = orc.filpgt AND pla.codpgt = orc.codpgt;
CREATE VIEW tv_eve_orc AS SELECT * FROM tv_eve_orcamentos WHERE tipeve = 'ORC';
CREATE VIEW tv_eve_os AS SELECT * FROM tv_eve_orcamentos WHERE tipeve = 'DOS';
CREATE VIEW tv_eve_pre AS SELECT * FROM tv_eve_orcamentos WHERE tipeve = 'PRE';

-- Purchases from the partner as supplier.
CREATE VIEW tv_eve_com AS
SELECT CAST('COM' AS VARCHAR(3)) AS tipeve, CAST('Compra' AS VARCHAR(40)) AS deseve, com.codfil,
       CAST(TRIM(com.codser) || '-' || TRIM(com.numnot) AS VARCHAR(40)) AS eve_id, com.datope,
       CAST(CASE com.flgest WHEN 'A' THEN 'Em Aberto' WHEN 'Q' THEN 'Quitada' WHEN 'D' THEN 'Devolvida'
                            ELSE com.flgest END AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, com.filfor AS filcli,
       com.codfor AS codcli, CAST(com.sequen AS VARCHAR(20)) AS chveve, CAST(com.vlrnot AS NUMERIC(15,2)) AS vlreve,
       com.flgest, CAST(NULL AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven,
       CAST(NULL AS TIMESTAMP) AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_com com;

-- The payables of the purchases from the partner.
CREATE VIEW tv_eve_pag AS
SELECT CAST('PAG' AS VARCHAR(3)) AS tipeve, CAST('Conta a Pagar' AS VARCHAR(40)) AS deseve, pgt.codfil,
       CAST(TRIM(com.codser) || '-' || TRIM(com.numnot) || ' ' || pgt.numpar || '/' || TRIM(pgt.subpar)
            AS VARCHAR(40)) AS eve_id,
       com.datope,
       CAST(CASE pgt.flgest WHEN 'A' THEN 'Em Aberto' WHEN '1' THEN 'Em Aberto' WHEN '2' THEN 'Em Aberto'
                            WHEN 'P' THEN 'Paga' WHEN 'C' THEN 'Cancelada' WHEN 'X' THEN 'Estornada'
                            ELSE pgt.flgest END AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, com.filfor AS filcli,
       com.codfor AS codcli,
       CAST(pgt.sequen || LPAD(CAST(pgt.numpar AS VARCHAR(2)), 2, ' ') || pgt.subpar AS VARCHAR(20)) AS chveve,
       CAST(pgt.vlrpar AS NUMERIC(15,2)) AS vlreve, pgt.flgest, CAST(NULL AS TEXT) AS msgeve,
       CAST(0 AS INTEGER) AS coreve, pgt.datven, pgt.datpgt AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM tv_pgt pgt
  JOIN kv_com com ON com.codfil = pgt.codfil AND com.sequen = pgt.sequen;

-- Purchase orders to the partner as supplier.
CREATE VIEW tv_eve_ped AS
SELECT CAST('PED' AS VARCHAR(3)) AS tipeve, CAST('Pedido' AS VARCHAR(40)) AS deseve, ped.codfil,
       CAST(TRIM(ped.numped) AS VARCHAR(40)) AS eve_id, ped.datped AS datope,
       CAST(CASE ped.flgest WHEN 'A' THEN 'Em Aberto' WHEN 'C' THEN 'Cancelado' WHEN 'E' THEN 'Entregue / Concluído'
                            ELSE ped.flgest END AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, ped.filfor AS filcli,
       ped.codfor AS codcli, CAST(ped.numped AS VARCHAR(20)) AS chveve, CAST(0.00 AS NUMERIC(15,2)) AS vlreve,
       ped.flgest, CAST(NULL AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, ped.datent AS datven,
       CAST(NULL AS TIMESTAMP) AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_ped ped;

-- The financial events: cheques, sales, receivables, payables, and the purchases as 'FIN'.
CREATE VIEW tv_eve_fin AS
SELECT * FROM tv_eve_chr
UNION ALL SELECT * FROM tv_eve_ven
UNION ALL SELECT * FROM tv_eve_rec
UNION ALL SELECT * FROM tv_eve_pag
UNION ALL
SELECT CAST('FIN' AS VARCHAR(3)), deseve, codfil, eve_id, datope, siteve, filusu, codusu, filcli, codcli, chveve,
       vlreve, flgest, msgeve, coreve, datven, pagame, despgt
  FROM tv_eve_com;

-- Questionnaires answered by the partner.
CREATE VIEW tv_eve_res AS
SELECT CAST('RES' AS VARCHAR(3)) AS tipeve, CAST('Questionário' AS VARCHAR(40)) AS deseve, MIN(res.codfil) AS codfil,
       CAST(TRIM(res.codque) AS VARCHAR(40)) AS eve_id, res.dathor AS datope, CAST(' ' AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, res.filcli, res.codcli,
       CAST(res.codque || TO_CHAR(res.dathor, 'YYMMDDHH24MISS') AS VARCHAR(20)) AS chveve,
       CAST(0.00 AS NUMERIC(15,2)) AS vlreve, CAST(' ' AS CHAR(1)) AS flgest,
       CAST(string_agg(res.coment, chr(13) || chr(10) ORDER BY res.codper) AS TEXT) AS msgeve,
       CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_res res
 GROUP BY res.filcli, res.codcli, res.filque, res.codque, res.dathor;

-- Mails queued for the partner; the body is the event's text.
CREATE VIEW tv_eve_mai AS
SELECT CAST('MAI' AS VARCHAR(3)) AS tipeve, CAST('E-Mail' AS VARCHAR(40)) AS deseve, mai.codfil,
       CAST(mai.assunt AS VARCHAR(40)) AS eve_id, mai.datsol AS datope,
       CAST(CASE WHEN mai.datenv IS NULL THEN 'Na fila' ELSE 'Enviado' END AS VARCHAR(30)) AS siteve, mai.filusu,
       mai.codusu, mai.filcli, mai.codcli, CAST(mai.sequen AS VARCHAR(20)) AS chveve,
       CAST(0.00 AS NUMERIC(15,2)) AS vlreve, CAST(CASE WHEN mai.datenv IS NULL THEN 'A' ELSE 'E' END AS CHAR(1))
           AS flgest,
       CAST(mai.textos AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven,
       mai.datenv AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_mai mai
 WHERE mai.exclui = 'F';

-- Support calls: 'N' not read, 'A' open, 'R' solved.
CREATE VIEW tv_eve_sup AS
SELECT CAST('SUP' AS VARCHAR(3)) AS tipeve, CAST('SAC' AS VARCHAR(40)) AS deseve, sup.codfil,
       CAST(TRIM(sup.sequen) AS VARCHAR(40)) AS eve_id, sup.datreg AS datope,
       CAST(CASE sup.situac WHEN 'N' THEN 'Não Lido' WHEN 'A' THEN 'Aberto' WHEN 'R' THEN 'Resolvido'
                            ELSE sup.situac END AS VARCHAR(30)) AS siteve,
       sup.filres AS filusu, sup.codres AS codusu, sup.filcli, sup.codcli, CAST(sup.sequen AS VARCHAR(20)) AS chveve,
       CAST(0.00 AS NUMERIC(15,2)) AS vlreve, sup.situac AS flgest, CAST(sup.dessup AS TEXT) AS msgeve,
       CAST(0 AS INTEGER) AS coreve, sup.datpro AS datven, CAST(NULL AS TIMESTAMP) AS pagame,
       CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_sup sup;

-- Tasks of the workflow for the partner: the situation number as the state letter.
CREATE VIEW tv_eve_wor AS
SELECT CAST('WOR' AS VARCHAR(3)) AS tipeve, CAST('WorkFlow' AS VARCHAR(40)) AS deseve, wor.codfil,
       CAST(TRIM(wor.sequen) AS VARCHAR(40)) AS eve_id, wor.datreg AS datope,
       CAST(wor.destar AS VARCHAR(30)) AS siteve, wor.filres AS filusu, wor.codres AS codusu, wor.filcli,
       wor.codcli, CAST(wor.sequen AS VARCHAR(20)) AS chveve, CAST(0.00 AS NUMERIC(15,2)) AS vlreve,
       CAST(CASE wor.flgsit WHEN 0 THEN 'A' WHEN 1 THEN 'E' WHEN 2 THEN 'X' WHEN 3 THEN 'C' WHEN 4 THEN 'S'
                            ELSE 'A' END AS CHAR(1)) AS flgest,
       CAST(wor.tarefa AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, wor.datpro AS datven,
       CAST(NULL AS TIMESTAMP) AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_wor wor
 WHERE wor.filcli IS NOT NULL;

-- Bonus credits of the partner.
CREATE VIEW tv_eve_bon AS
SELECT CAST('BON' AS VARCHAR(3)) AS tipeve, CAST('Bônus' AS VARCHAR(40)) AS deseve, bon.codfil,
       CAST(TRIM(bon.sequen) AS VARCHAR(40)) AS eve_id, bon.datope,
       CAST(CASE WHEN bon.datres IS NULL THEN 'Disponível' ELSE 'Resgatado' END AS VARCHAR(30)) AS siteve,
       bon.filusu, bon.codusu, bon.filcli, bon.codcli, CAST(bon.sequen AS VARCHAR(20)) AS chveve,
       bon.vlrlan AS vlreve, CAST(CASE WHEN bon.datres IS NULL THEN 'A' ELSE 'R' END AS CHAR(1)) AS flgest,
       CAST(bon.histor AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve, CAST(NULL AS TIMESTAMP) AS datven,
       bon.datres AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_bon bon;

-- The customer registry, product receipts, assembly and correspondence have no table in this schema.
CREATE VIEW tv_eve_reg AS SELECT * FROM tv_eve_vazio;
CREATE VIEW tv_eve_lrcp AS SELECT * FROM tv_eve_vazio;
CREATE VIEW tv_eve_mon AS SELECT * FROM tv_eve_vazio;
CREATE VIEW tv_eve_cor AS SELECT * FROM tv_eve_vazio;
-- Deliveries and renegotiations: their tables' files give these views their rows.
CREATE VIEW tv_eve_iro AS SELECT * FROM tv_eve_vazio;
CREATE VIEW tv_eve_ren AS SELECT * FROM tv_eve_vazio;

-- Current-account entries of the partner.
CREATE VIEW tv_eve_ccc AS
SELECT CAST('CCC' AS VARCHAR(3)) AS tipeve, CAST('Conta Corrente' AS VARCHAR(40)) AS deseve, ccc.codfil,
       CAST(COALESCE(TRIM(ccc.numdoc), TRIM(ccc.sequen)) AS VARCHAR(40)) AS eve_id, ccc.datope,
       CAST(ccc.comple AS VARCHAR(30)) AS siteve, ccc.filusu, ccc.codusu, ccc.filcli, ccc.codcli,
       CAST(ccc.sequen AS VARCHAR(20)) AS chveve, ccc.vlrlan AS vlreve, ccc.status AS flgest,
       CAST(NULL AS TEXT) AS msgeve, CAST(CASE WHEN ccc.vlrlan < 0 THEN 1 ELSE 0 END AS INTEGER) AS coreve,
       CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS TIMESTAMP) AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_ccc ccc;

-- Debts of the partner: 'A' in force, 'E' written off.
CREATE VIEW tv_eve_dev AS
SELECT CAST('DEV' AS VARCHAR(3)) AS tipeve, CAST('Devedor' AS VARCHAR(40)) AS deseve, dev.codfil,
       CAST(dev.sequen AS VARCHAR(40)) AS eve_id, dev.datven AS datope,
       CAST(CASE WHEN dev.regexc IS NULL THEN 'Em Aberto' ELSE 'Excluído' END AS VARCHAR(30)) AS siteve,
       CAST(NULL AS VARCHAR(3)) AS filusu, CAST(NULL AS VARCHAR(6)) AS codusu, dev.filcli, dev.codcli,
       CAST(dev.sequen AS VARCHAR(20)) AS chveve, dev.vlrdev AS vlreve,
       CAST(CASE WHEN dev.regexc IS NULL THEN 'A' ELSE 'E' END AS CHAR(1)) AS flgest, CAST(NULL AS TEXT) AS msgeve,
       CAST(CASE WHEN dev.regexc IS NULL THEN 1 ELSE 0 END AS INTEGER) AS coreve, dev.datven,
       dev.regexc AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_dev dev;

-- Collection calls on the partner's instalments.
CREATE VIEW tv_eve_cob AS
SELECT CAST('COB' AS VARCHAR(3)) AS tipeve, CAST('Cobrança' AS VARCHAR(40)) AS deseve, cob.filsup AS codfil,
       CAST(TRIM(cob.seqsup) || ' ' || cob.numpar || '/' || TRIM(cob.subpar) AS VARCHAR(40)) AS eve_id,
       sup.datreg AS datope, CAST(' ' AS VARCHAR(30)) AS siteve, CAST(NULL AS VARCHAR(3)) AS filusu,
       CAST(NULL AS VARCHAR(6)) AS codusu, cob.filcli, cob.codcli,
       CAST(cob.seqrec || LPAD(CAST(cob.numpar AS VARCHAR(2)), 2, ' ') || cob.subpar AS VARCHAR(20)) AS chveve,
       rec.vlrpar AS vlreve, rec.flgest, CAST(sup.dessup AS TEXT) AS msgeve, CAST(0 AS INTEGER) AS coreve,
       cob.datven, sup.datpro AS pagame, CAST(NULL AS VARCHAR(60)) AS despgt
  FROM kv_cob cob
  JOIN kv_sup sup ON sup.codfil = cob.filsup AND sup.sequen = cob.seqsup
  LEFT JOIN kv_rec rec ON rec.codfil = cob.filrec AND rec.sequen = cob.seqrec AND rec.numpar = cob.numpar
                      AND rec.subpar = cob.subpar;

-- Every event of every kind ("Financeiros" and "Títulos a Receber" only regroup rows listed here).
CREATE VIEW tv_eve AS
SELECT * FROM tv_eve_log
UNION ALL SELECT * FROM tv_eve_ven
UNION ALL SELECT * FROM tv_eve_rec
UNION ALL SELECT * FROM tv_eve_chr
UNION ALL SELECT * FROM tv_eve_dop
UNION ALL SELECT * FROM tv_eve_orcamentos
UNION ALL SELECT * FROM tv_eve_com
UNION ALL SELECT * FROM tv_eve_pag
UNION ALL SELECT * FROM tv_eve_ped
UNION ALL SELECT * FROM tv_eve_res
UNION ALL SELECT * FROM tv_eve_mai
UNION ALL SELECT * FROM tv_eve_sup
UNION ALL SELECT * FROM tv_eve_wor
UNION ALL SELECT * FROM tv_eve_bon
UNION ALL SELECT * FROM tv_eve_reg
UNION ALL SELECT * FROM tv_eve_ccc
UNION ALL SELECT * FROM tv_eve_lrcp
UNION ALL SELECT * FROM tv_eve_ptr
UNION ALL SELECT * FROM tv_eve_iro
UNION ALL SELECT * FROM tv_eve_mon
UNION ALL SELECT * FROM tv_eve_dev
UNION ALL SELECT * FROM tv_eve_cob
UNION ALL SELECT * FROM tv_eve_cor
UNION ALL SELECT * FROM tv_eve_ren;

-- The partner's payables for the history's summary: overdue and unpaid, falling due, paid.
CREATE VIEW tv_rff AS
SELECT cli.filcli, cli.codcli,
       CAST(COALESCE((SELECT SUM(pgt.vlrpar) FROM tv_pgt pgt JOIN kv_com com ON com.codfil = pgt.codfil
                                                        AND com.sequen = pgt.sequen
                       WHERE com.filfor = cli.filcli AND com.codfor = cli.codcli AND pgt.flgest IN ('A', '1', '2')
                         AND pgt.datven < CURRENT_DATE), 0) AS NUMERIC(15,2)) AS vlrven,
       CAST(COALESCE((SELECT SUM(pgt.vlrpar) FROM tv_pgt pgt JOIN kv_com com ON com.codfil = pgt.codfil
                                                        AND com.sequen = pgt.sequen
                       WHERE com.filfor = cli.filcli AND com.codfor = cli.codcli AND pgt.flgest IN ('A', '1', '2')
                         AND pgt.datven >= CURRENT_DATE), 0) AS NUMERIC(15,2)) AS vlrave,
       CAST(COALESCE((SELECT SUM(pgt.vlrpgt) FROM tv_pgt pgt JOIN kv_com com ON com.codfil = pgt.codfil
                                                        AND com.sequen = pgt.sequen
                       WHERE com.filfor = cli.filcli AND com.codfor = cli.codcli AND pgt.flgest = 'P'), 0)
            AS NUMERIC(15,2)) AS vlrpgt
  FROM kv_cli cli;

-- The partner's receivables for the history's summary: open instalments overdue and falling due, received in cash
-- and other means, received by card or cheque, cheques to clear, card instalments to settle, and the balance of its
-- current account.
CREATE VIEW tv_rfc AS
SELECT rec.filcli, rec.codcli, rec.vlrven, rec.vlrave, rec.vlrpgt, rec.vlrcch, rec.vlrche, rec.vlrcar,
       CAST(COALESCE((SELECT SUM(ccc.vlrlan) FROM kv_ccc ccc WHERE ccc.filcli = rec.filcli AND ccc.codcli = rec.codcli),
                     0) AS NUMERIC(15,2)) AS vlrccc
  FROM (SELECT cli.filcli, cli.codcli,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'A' AND r.cartao IS NULL AND r.seqche IS NULL
                                       AND r.datven < CURRENT_DATE THEN r.vlrpar END), 0) AS NUMERIC(15,2)) AS vlrven,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'A' AND r.cartao IS NULL AND r.seqche IS NULL
                                       AND r.datven >= CURRENT_DATE THEN r.vlrpar END), 0) AS NUMERIC(15,2)) AS vlrave,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'P' AND r.cartao IS NULL AND r.seqche IS NULL
                                 THEN COALESCE(r.vlrpgt, r.vlrpar) END), 0) AS NUMERIC(15,2)) AS vlrpgt,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'P' AND (r.cartao IS NOT NULL OR r.seqche IS NOT NULL)
                                 THEN COALESCE(r.vlrpgt, r.vlrpar) END), 0) AS NUMERIC(15,2)) AS vlrcch,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'A' AND r.seqche IS NOT NULL THEN r.vlrpar END), 0)
                    AS NUMERIC(15,2)) AS vlrche,
               CAST(COALESCE(SUM(CASE WHEN r.flgest = 'A' AND r.cartao IS NOT NULL AND r.seqche IS NULL
                                 THEN r.vlrpar END), 0) AS NUMERIC(15,2)) AS vlrcar
          FROM kv_cli cli
          LEFT JOIN kv_ven ven ON ven.filcli = cli.filcli AND ven.codcli = cli.codcli AND ven.flgest <> 'C'
          LEFT JOIN kv_rec r ON r.codfil = ven.codfil AND r.sequen = ven.sequen
         GROUP BY cli.filcli, cli.codcli) rec;

-- The open debts of a partner for the history's debts tab: open instalments of its sales, its returned cheques and
-- its debt records in force, each under the partner's CPF or CNPJ.
CREATE VIEW tv_cli_div AS
SELECT cli.numdoc, CAST(TRIM(ven.codser) || '/' || TRIM(ven.numecf) || '-' || TRIM(ven.numnot) || ' ' || rec.numpar ||
                        '/' || TRIM(rec.subpar) AS VARCHAR(40)) AS docume,
       rec.codfil, CAST(rec.vlrpar AS NUMERIC(15,2)) AS divida, CAST(0 AS NUMERIC(15,2)) AS chedev,
       CAST('Parcela' AS VARCHAR(20)) AS ocorre, CAST('Conta a receber em aberto' AS VARCHAR(60)) AS desdiv,
       rec.datven AS vencimento, rec.portad, CAST(pla.despgt AS VARCHAR(60)) AS plano, cli.filcli, cli.codcli
  FROM kv_rec rec
  JOIN kv_ven ven ON ven.codfil = rec.codfil AND ven.sequen = rec.sequen
  JOIN kv_cli cli ON cli.filcli = ven.filcli AND cli.codcli = ven.codcli
  LEFT JOIN kv_pla pla ON pla.filpgt = ven.filpgt AND pla.codpgt = ven.codpgt
 WHERE rec.flgest = 'A' AND ven.flgest <> 'C'
UNION ALL
SELECT cli.numdoc, CAST(TRIM(chr.codbco) || '/' || TRIM(chr.codage) || '-' || TRIM(chr.numche) AS VARCHAR(40)),
       chr.codfil, CAST(0 AS NUMERIC(15,2)), CAST(chr.vlrche AS NUMERIC(15,2)), CAST('Cheque' AS VARCHAR(20)),
       CAST('Cheque devolvido' AS VARCHAR(60)), chr.datven, chr.portad, CAST(NULL AS VARCHAR(60)), cli.filcli,
       cli.codcli
  FROM kv_chr chr
  JOIN kv_cli cli ON cli.filcli = chr.filcli AND cli.codcli = chr.codcli
 WHERE chr.flgest = 'V'
UNION ALL
SELECT cli.numdoc, CAST(TRIM(CAST(dev.sequen AS VARCHAR(10))) AS VARCHAR(40)), dev.codfil,
       CAST(dev.vlrdev AS NUMERIC(15,2)), CAST(0 AS NUMERIC(15,2)), CAST('Devedor' AS VARCHAR(20)),
       CAST('Registro de devedor' AS VARCHAR(60)), dev.datven, CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(60)),
       cli.filcli, cli.codcli
  FROM kv_dev dev
  JOIN kv_cli cli ON cli.filcli = dev.filcli AND cli.codcli = dev.codcli
 WHERE dev.regexc IS NULL;

-- One row, for layout codes whose dictionary query names the table under another alias (PRE and DOS read KV_ORC
-- as ORC and OS).
CREATE VIEW tv_um AS SELECT 1 AS um;

-- The layout dictionary of the history's detail panes and record dialogs. The columns of PRE and DOS are
-- parenthesised, so that they keep the alias of the table instead of the layout code's.
INSERT INTO kv_arq (codtab, path, nomtab) VALUES
    ('MAI', 'KV_MAI', 'E-Mails'), ('ANX', 'KV_ANX', 'Anexos de E-Mail'), ('VEN', 'KV_VEN', 'Vendas'),
    ('IVE', 'KV_IVE', 'Itens de Venda'), ('ORC', 'KV_ORC', 'DAVs'), ('PRE', 'KV_ORC ORC CROSS JOIN TV_UM', 'Pré-Vendas'),
    ('DOS', 'KV_ORC OS CROSS JOIN TV_UM', 'DAVs-OS'), ('IOR', 'KV_IOR', 'Itens de DAV'), ('DEV', 'KV_DEV', 'Devedores'),
    ('COM', 'KV_COM', 'Compras'), ('ICO', 'KV_ICO', 'Itens de Compra')
ON CONFLICT DO NOTHING;
INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
    ('MAI', 'SEQUEN', 'Número', 'SEQUEN', NULL, NULL, 10, 0, 1, 1),
    ('MAI', 'DATSOL', 'Solicitado em', 'DATSOL', NULL, NULL, 19, 0, 1, 2),
    ('MAI', 'DATENV', 'Enviado em', 'DATENV', NULL, NULL, 19, 0, 1, 3),
    ('MAI', 'MAI_TO', 'Para', 'MAI_TO', NULL, NULL, 40, 0, 1, 4),
    ('MAI', 'MAI_FR', 'De', 'MAI_FR', NULL, NULL, 30, 0, 1, 5),
    ('MAI', 'ASSUNT', 'Assunto', 'ASSUNT', NULL, NULL, 40, 0, 1, 6),
    ('MAI', 'ANEXOS', 'Anexos', 'ANEXOS', NULL, NULL, 40, 0, 1, 7),
    ('ANX', 'SEQUEN', 'Número', 'SEQUEN', NULL, NULL, 10, 0, 1, 1),
    ('ANX', 'NOMANX', 'Anexo', 'NOMANX', NULL, NULL, 40, 0, 1, 2),
    ('ANX', 'ANEXO', 'Arquivo', 'ANEXO', NULL, NULL, 40, 0, 1, 3),
    ('VEN', 'SEQUEN', 'Sequência', 'SEQUEN', NULL, NULL, 10, 0, 1, 1),
    ('VEN', 'CODSER', 'Série', 'CODSER', NULL, NULL, 5, 0, 1, 2),
    ('VEN', 'NUMNOT', 'Número', 'NUMNOT', NULL, NULL, 10, 0, 1, 3),
    ('VEN', 'DATHOR', 'Data', 'DATHOR', NULL, NULL, 19, 0, 1, 4),
    ('VEN', 'FLGEST', 'Situação', 'FLGEST', NULL, NULL, 1, 0, 1, 5),
    ('VEN', 'VLRLIQ', 'Valor Líquido', 'VLRLIQ', NULL, 'F', 15, 2, 1, 6),
    ('IVE', 'NUMITE', 'Item', 'NUMITE', NULL, 'S', 4, 0, 1, 1),
    ('IVE', 'QTDMOV', 'Quantidade', 'QTDMOV', NULL, 'F', 12, 3, 1, 2),
    ('IVE', 'VLRMOV', 'Valor', 'VLRMOV', NULL, 'F', 15, 2, 1, 3),
    ('IVE', 'VLRDES', 'Desconto', 'VLRDES', NULL, 'F', 15, 2, 1, 4),
    ('ORC', 'NUMPED', 'Número', 'NUMPED', NULL, NULL, 10, 0, 1, 1),
    ('ORC', 'PED_EM', 'Emitido em', 'PED_EM', NULL, NULL, 19, 0, 1, 2),
    ('ORC', 'VLRTOT', 'Valor Total', 'VLRTOT', NULL, 'F', 15, 2, 1, 3),
    ('PRE', 'NUMPED', 'Número', '(ORC.NUMPED)', NULL, NULL, 10, 0, 1, 1),
    ('PRE', 'PED_EM', 'Emitido em', '(ORC.PED_EM)', NULL, NULL, 19, 0, 1, 2),
    ('PRE', 'VLRTOT', 'Valor Total', '(ORC.VLRTOT)', NULL, 'F', 15, 2, 1, 3),
    ('DOS', 'NUMPED', 'Número', '(OS.NUMPED)', NULL, NULL, 10, 0, 1, 1),
    ('DOS', 'PED_EM', 'Emitido em', '(OS.PED_EM)', NULL, NULL, 19, 0, 1, 2),
    ('DOS', 'VLRTOT', 'Valor Total', '(OS.VLRTOT)', NULL, 'F', 15, 2, 1, 3),
    ('IOR', 'NUMITE', 'Item', 'NUMITE', NULL, 'S', 4, 0, 1, 1),
    ('IOR', 'QTDITE', 'Quantidade', 'QTDITE', NULL, 'F', 12, 3, 1, 2),
    ('IOR', 'VLRITE', 'Valor', 'VLRITE', NULL, 'F', 15, 2, 1, 3),
    ('DEV', 'SEQUEN', 'Registro', 'SEQUEN', NULL, 'S', 10, 0, 1, 1),
    ('DEV', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 2),
    ('DEV', 'VLRDEV', 'Valor', 'VLRDEV', NULL, 'F', 15, 2, 1, 3),
    ('DEV', 'REGEXC', 'Excluído em', 'REGEXC', NULL, NULL, 19, 0, 1, 4),
    ('COM', 'SEQUEN', 'Sequência', 'SEQUEN', NULL, NULL, 10, 0, 1, 1),
    ('COM', 'CODSER', 'Série', 'CODSER', NULL, NULL, 5, 0, 1, 2),
    ('COM', 'NUMNOT', 'Número', 'NUMNOT', NULL, NULL, 10, 0, 1, 3),
    ('COM', 'DATENT', 'Entrada', 'DATENT', NULL, NULL, 19, 0, 1, 4),
    ('COM', 'DATCMP', 'Data da Compra', 'DATCMP', NULL, NULL, 19, 0, 1, 5),
    ('COM', 'VLRLIQ', 'Valor Líquido', 'VLRLIQ', NULL, 'F', 15, 2, 1, 6),
    ('ICO', 'NUMITE', 'Item', 'NUMITE', NULL, 'S', 4, 0, 1, 1),
    ('ICO', 'QTDMOV', 'Quantidade', 'QTDMOV', NULL, 'F', 12, 3, 1, 2),
    ('ICO', 'VLRMOV', 'Valor', 'VLRMOV', NULL, 'F', 15, 2, 1, 3)
ON CONFLICT DO NOTHING;

-- The history prints and the registration sheet: month names, amounts in words, the updated value of a payable and
-- the purchases as the prints read them.

-- The name of a month, 1 to 12 ("Março"); NULL out of range.
CREATE FUNCTION nomemes(p_mes INTEGER) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT (ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro',
                  'Outubro', 'Novembro', 'Dezembro'])[p_mes]
$$;

-- The words of a digit text, as the sales program writes them: groups of three joined by " e ", "milhao," or
-- "milhoes," after the millions, a trailing blank ("um mil duzentos e trinta e quatro ").
CREATE FUNCTION numero_extenso(p_numero VARCHAR, p_masculino BOOLEAN) RETURNS VARCHAR
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    unidades_m text[] := ARRAY['', 'um', 'dois', 'tres', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove'];
    unidades_f text[] := ARRAY['', 'uma', 'duas', 'tres', 'quatro', 'cinco', 'seis', 'sete', 'oito', 'nove'];
    dez text[] := ARRAY['dez', 'onze', 'doze', 'treze', 'quatorze', 'quinze', 'dezesseis', 'dezessete', 'dezoito',
                        'dezenove'];
    dezenas text[] := ARRAY['', '-', 'vinte', 'trinta', 'quarenta', 'cinquenta', 'sessenta', 'setenta', 'oitenta',
                            'noventa'];
    centenas text[] := ARRAY['', 'cento', 'duzentos', 'trezentos', 'quatrocentos', 'quinhentos', 'seiscentos',
                             'setecentos', 'oitocentos', 'novecentos'];
    grupos text[] := ARRAY['', 'mil', 'milh', 'bilh', 'trilh', 'quatrilh'];
    n integer := length(coalesce(p_numero, ''));
    resultado text := '';
    grupo text := '';
    palavra text;
    traco boolean := false;
    c text;
    d integer;
    pos integer;
    casa integer;
    indice integer;
BEGIN
    FOR i IN 1..n LOOP
        c := substr(p_numero, i, 1);
        d := CASE WHEN c BETWEEN '0' AND '9' THEN ascii(c) - 48 ELSE 0 END;
        pos := n - i + 1;
        casa := (pos - 1) % 3;
        IF casa = 0 THEN
            palavra := CASE WHEN traco THEN dez[d + 1] WHEN p_masculino THEN unidades_m[d + 1] ELSE unidades_f[d + 1] END;
            traco := false;
        ELSIF casa = 1 THEN
            palavra := dezenas[d + 1];
            traco := palavra = '-';
        ELSE
            palavra := CASE WHEN d = 1 AND substr(p_numero, i + 1, 2) = '00' THEN 'cem' ELSE centenas[d + 1] END;
            traco := false;
        END IF;
        IF palavra <> '' AND palavra <> '-' THEN
            IF grupo <> '' THEN
                grupo := grupo || CASE WHEN casa = 2 THEN ' ' ELSE ' e ' END;
            END IF;
            grupo := grupo || palavra;
        END IF;
        IF casa = 0 AND grupo <> '' THEN
            indice := (pos - 1) / 3;
            IF right(resultado, 1) = ',' THEN
                resultado := resultado || ' ';
            END IF;
            resultado := resultado || grupo || ' ' || coalesce(grupos[indice + 1], '');
            IF indice >= 2 THEN
                resultado := resultado || CASE WHEN grupo = 'um' THEN 'ao,' ELSE 'oes,' END;
            ELSIF indice = 1 THEN
                resultado := resultado || ' ';
            END IF;
            grupo := '';
        END IF;
    END LOOP;
    RETURN resultado;
END
$$;

-- An amount in words with the currency names of KV_CFG in lower case ("um mil duzentos e trinta e quatro reais e
-- cinquenta e seis centavos"); the sign is dropped, cents beyond two are cut; at most 254 characters.
CREATE FUNCTION extenso(p_valor NUMERIC) RETURNS VARCHAR
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_texto text := to_char(trunc(abs(coalesce(p_valor, 0)), 2), 'FM999999999999999990.00');
    v_inteiro text := split_part(v_texto, '.', 1);
    v_decimal text := split_part(v_texto, '.', 2);
    v_sing_int text := '';
    v_plur_int text := '';
    v_sing_dec text := '';
    v_plur_dec text := '';
    v_palavras text;
    v_centavos text;
    r text := '';
BEGIN
    SELECT lower(coalesce(singulint, '')), lower(coalesce(pluralint, '')), lower(coalesce(singuldec, '')),
           lower(coalesce(pluraldec, ''))
      INTO v_sing_int, v_plur_int, v_sing_dec, v_plur_dec
      FROM kv_cfg LIMIT 1;
    IF v_inteiro = '0' THEN
        v_inteiro := '';
    END IF;
    v_palavras := numero_extenso(v_inteiro, true);
    v_centavos := numero_extenso(v_decimal, true);
    IF v_palavras <> '' THEN
        IF right(v_palavras, 1) = ',' THEN
            v_palavras := v_palavras || ' ';
        END IF;
        r := v_palavras || CASE WHEN v_palavras = 'um ' THEN coalesce(v_sing_int, '') ELSE coalesce(v_plur_int, '') END;
    END IF;
    IF v_centavos <> '' THEN
        r := r || CASE WHEN r = '' THEN '' ELSE ' e ' END || v_centavos ||
             CASE WHEN v_centavos = 'um ' THEN coalesce(v_sing_dec, '') ELSE coalesce(v_plur_dec, '') END;
    END IF;
    RETURN left(r, 254);
END
$$;

-- The value still to pay of an open payable: VLRPAR less what was paid of it, to the cent. NULL when the payable
-- does not exist or is paid ('P'). p_tipo is kept for the callers; 0 is the only kind.
CREATE FUNCTION calcpagatu(p_codfil VARCHAR, p_sequen VARCHAR, p_numpar INTEGER, p_subpar VARCHAR, p_tipo INTEGER)
RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT round(coalesce(pgt.vlrpar, 0) - coalesce(pgt.vlrpgt, 0), 2)
      FROM kv_pgt pgt
     WHERE pgt.codfil = p_codfil AND pgt.sequen = p_sequen AND pgt.numpar = p_numpar
       AND trim(pgt.subpar) = trim(p_subpar) AND pgt.flgest IS DISTINCT FROM 'P'
$$;

-- The purchases as the history prints read them.
CREATE VIEW tv_com AS
SELECT com.codfil, com.sequen, com.codser, com.subser, com.numnot, com.datent, com.datope, com.datcmp, com.flgest,
       com.filfor, com.codfor, com.filend, com.numend, com.vlrnot, com.vlrliq, com.conpgt, com.filusu, com.codusu
  FROM kv_com com;
-- The detail panes of purchase orders, collections, support calls and title receipts. A collection and a receipt are
-- looked up by the key of their event (the instalment's SEQUEN, NUMPAR blank-padded to 2 and SUBPAR); a support
-- call's message is the call's own text, the schema keeping no messages of its own.
CREATE VIEW tv_cob_historico AS
SELECT cob.filsup AS codfil,
       CAST(cob.seqrec || LPAD(CAST(cob.numpar AS VARCHAR(2)), 2, ' ') || cob.subpar AS VARCHAR(20)) AS sequen,
       cob.seqsup, cob.numpar, cob.subpar, cob.datven, sup.datreg, sup.datpro, sup.situac, sup.dessup,
       cob.codfil AS filcob
  FROM kv_cob cob
  JOIN kv_sup sup ON sup.codfil = cob.filsup AND sup.sequen = cob.seqsup;

CREATE VIEW tv_ptr_historico AS
SELECT rec.codfil, CAST(rec.sequen || LPAD(CAST(rec.numpar AS VARCHAR(2)), 2, ' ') || rec.subpar AS VARCHAR(20))
           AS sequen,
       rec.numpar, rec.subpar, rec.datven, rec.pagame, rec.vlrpar, rec.vlrpgt, rec.flgest, rec.portad
  FROM kv_rec rec
 WHERE rec.pagame IS NOT NULL;

INSERT INTO kv_arq (codtab, path, nomtab) VALUES
    ('PED', 'KV_PED', 'Pedidos'), ('IPE', 'KV_IPE', 'Itens de Pedido'), ('COB', 'TV_COB_HISTORICO', 'Cobranças'),
    ('MSG', 'KV_SUP', 'Mensagens do SAC'), ('PTR', 'TV_PTR_HISTORICO', 'Recebimentos de Títulos')
ON CONFLICT DO NOTHING;
INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
    ('PED', 'NUMPED', 'Número', 'NUMPED', NULL, NULL, 8, 0, 1, 1),
    ('PED', 'DATPED', 'Data do Pedido', 'DATPED', NULL, NULL, 19, 0, 1, 2),
    ('PED', 'DATENT', 'Entrega', 'DATENT', NULL, NULL, 19, 0, 1, 3),
    ('PED', 'FLGEST', 'Situação', 'FLGEST', NULL, NULL, 1, 0, 1, 4),
    ('IPE', 'NUMITE', 'Item', 'NUMITE', NULL, 'S', 4, 0, 1, 1),
    ('IPE', 'QTDITE', 'Quantidade', 'QTDITE', NULL, 'F', 12, 3, 1, 2),
    ('IPE', 'QTDENT', 'Entregue', 'QTDENT', NULL, 'F', 12, 3, 1, 3),
    ('IPE', 'VLRVEN', 'Valor', 'VLRVEN', NULL, 'F', 15, 2, 1, 4),
    ('IPE', 'FLGEST', 'Situação', 'FLGEST', NULL, NULL, 1, 0, 1, 5),
    ('COB', 'SEQSUP', 'Atendimento', 'SEQSUP', NULL, NULL, 10, 0, 1, 1),
    ('COB', 'DATREG', 'Registrada em', 'DATREG', NULL, NULL, 19, 0, 1, 2),
    ('COB', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 3),
    ('COB', 'DATPRO', 'Promessa', 'DATPRO', NULL, NULL, 10, 0, 1, 4),
    ('COB', 'DESSUP', 'Descrição', 'DESSUP', NULL, NULL, 60, 0, 1, 5),
    ('MSG', 'SEQUEN', 'Atendimento', 'SEQUEN', NULL, NULL, 10, 0, 1, 1),
    ('MSG', 'DATREG', 'Registrada em', 'DATREG', NULL, NULL, 19, 0, 1, 2),
    ('MSG', 'SITUAC', 'Situação', 'SITUAC', NULL, NULL, 1, 0, 1, 3),
    ('MSG', 'DESSUP', 'Mensagem', 'DESSUP', NULL, NULL, 60, 0, 1, 4),
    ('PTR', 'NUMPAR', 'Parcela', 'NUMPAR', NULL, 'S', 3, 0, 1, 1),
    ('PTR', 'SUBPAR', 'Sub', 'SUBPAR', NULL, NULL, 2, 0, 1, 2),
    ('PTR', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 3),
    ('PTR', 'PAGAME', 'Pagamento', 'PAGAME', NULL, NULL, 10, 0, 1, 4),
    ('PTR', 'VLRPGT', 'Valor Pago', 'VLRPGT', NULL, 'F', 15, 2, 1, 5)
ON CONFLICT DO NOTHING;

-- The payables of a purchase, the instalments of a purchase order, assemblies and correspondence. Only the payables
-- have a table here; the others are laid out over no rows with the key columns the history looks them up by.
CREATE VIEW tv_cpe_historico AS
SELECT CAST(NULL AS VARCHAR(3)) AS codfil, CAST(NULL AS VARCHAR(8)) AS numped, CAST(NULL AS INTEGER) AS numpar,
       CAST(NULL AS TIMESTAMP) AS datven, CAST(NULL AS NUMERIC(15,4)) AS vlrpar
 WHERE FALSE;
CREATE VIEW tv_mon_historico AS
SELECT CAST(NULL AS VARCHAR(3)) AS codfil, CAST(NULL AS VARCHAR(20)) AS sequen, CAST(NULL AS TIMESTAMP) AS datmon,
       CAST(NULL AS CHAR(1)) AS flgest, CAST(NULL AS VARCHAR(254)) AS obsmon
 WHERE FALSE;
CREATE VIEW tv_cor_historico AS
SELECT CAST(NULL AS VARCHAR(3)) AS codfil, CAST(NULL AS VARCHAR(20)) AS sequen, CAST(NULL AS CHAR(1)) AS tipcor,
       CAST(NULL AS TIMESTAMP) AS datenv, CAST(NULL AS VARCHAR(254)) AS obscor
 WHERE FALSE;

INSERT INTO kv_arq (codtab, path, nomtab) VALUES
    ('PAG', 'TV_PGT', 'Contas a Pagar'), ('CPE', 'TV_CPE_HISTORICO', 'Parcelas de Pedido'),
    ('MON', 'TV_MON_HISTORICO', 'Montagens'), ('COR', 'TV_COR_HISTORICO', 'Correspondências')
ON CONFLICT DO NOTHING;
INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
    ('PAG', 'NUMPAR', 'Parcela', 'NUMPAR', NULL, 'S', 3, 0, 1, 1),
    ('PAG', 'SUBPAR', 'Sub-Parcela', 'SUBPAR', NULL, NULL, 2, 0, 1, 2),
    ('PAG', 'FLGEST', 'Situação', '(CASE WHEN PAG.FLGEST IN (''A'', ''1'', ''2'') THEN ''Aberto'' ' ||
        'WHEN PAG.FLGEST = ''P'' THEN ''Pago'' WHEN PAG.FLGEST = ''C'' THEN ''Cancelado'' ' ||
        'WHEN PAG.FLGEST = ''X'' THEN ''Estornado'' ELSE PAG.FLGEST END)', NULL, NULL, 10, 0, 1, 3),
    ('PAG', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 4),
    ('PAG', 'VLRPAR', 'Vlr. Parcela', 'VLRPAR', NULL, 'F', 15, 2, 1, 5),
    ('PAG', 'VLRPGT', 'Vlr. Pago', 'VLRPGT', NULL, 'F', 15, 2, 1, 6),
    ('PAG', 'DATPGT', 'Pagamento', 'DATPGT', NULL, NULL, 10, 0, 1, 7),
    ('PAG', 'DOCPGT', 'Documento', 'DOCPGT', NULL, NULL, 20, 0, 1, 8),
    ('CPE', 'NUMPAR', 'Parcela', 'NUMPAR', NULL, 'S', 3, 0, 1, 1),
    ('CPE', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 2),
    ('CPE', 'VLRPAR', 'Vlr. Parcela', 'VLRPAR', NULL, 'F', 15, 2, 1, 3),
    ('MON', 'SEQUEN', 'Montagem', 'SEQUEN', NULL, NULL, 20, 0, 1, 1),
    ('MON', 'DATMON', 'Data da Montagem', 'DATMON', NULL, NULL, 19, 0, 1, 2),
    ('MON', 'FLGEST', 'Situação', '(CASE MON.FLGEST WHEN ''A'' THEN ''Em Aberto'' WHEN ''E'' THEN ''Executada'' ' ||
        'WHEN ''C'' THEN ''Cancelada'' ELSE MON.FLGEST END)', NULL, NULL, 10, 0, 1, 3),
    ('MON', 'OBSMON', 'Observação', 'OBSMON', NULL, NULL, 60, 0, 1, 4),
    ('COR', 'SEQUEN', 'Correspondência', 'SEQUEN', NULL, NULL, 20, 0, 1, 1),
    ('COR', 'TIPCOR', 'Tipo', '(CASE COR.TIPCOR WHEN ''1'' THEN ''1ª Cobrança'' WHEN ''2'' THEN ''2ª Cobrança'' ' ||
        'ELSE ''Outros'' END)', NULL, NULL, 15, 0, 1, 2),
    ('COR', 'DATENV', 'Enviada em', 'DATENV', NULL, NULL, 19, 0, 1, 3),
    ('COR', 'OBSCOR', 'Observação', 'OBSCOR', NULL, NULL, 60, 0, 1, 4)
ON CONFLICT DO NOTHING;

