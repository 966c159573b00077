-- The issued-document search and maintenance of the sales program: electronic correction letters KV_CEE, the
-- change log TL_VEN, the customisable row TP_VEN with its record-panel layout "PVEN",
-- the checkout operations view TV_OPE, the item helpers QTDCONVERTIDA, QTDPENDENTE, NaturezaVenda,
-- NotasVinculadas, IIF_CHAR_CHAR and the domain texts of the item and document codes.

SET search_path = public, dialeto, oracle, pg_catalog;

-- Electronic correction letters of a document (FILVEN, SEQVEN of KV_VEN); INDEMI 'S' sent through the state's
-- service, 'R' through the federal one.
CREATE TABLE kv_cee (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filven   VARCHAR(3) NOT NULL,
    seqven   VARCHAR(10) NOT NULL,
    datinc   TIMESTAMP,
    indemi   CHAR(1),
    textoc   VARCHAR(4000),
    datreg   TIMESTAMP,                 -- received by the service
    protoc   VARCHAR(60),
    CONSTRAINT pk_cee PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_cee_ven FOREIGN KEY (filven, seqven) REFERENCES kv_ven (codfil, sequen),
    CONSTRAINT ck_cee_indemi CHECK (indemi IN ('S', 'R'))
);
CREATE INDEX ix_cee_ven ON kv_cee (filven, seqven);

-- Change log of a document: one row per change, with the user and the access-register row of the session.
CREATE TABLE tl_ven (
    filven   VARCHAR(3) NOT NULL,
    seqven   VARCHAR(10) NOT NULL,
    datope   TIMESTAMP NOT NULL,
    filusu   VARCHAR(3),
    codusu   VARCHAR(6),
    coduid   INTEGER,
    msglog   VARCHAR(4000),
    CONSTRAINT fk_lven_ven FOREIGN KEY (filven, seqven) REFERENCES kv_ven (codfil, sequen)
);
CREATE INDEX ix_lven_ven ON tl_ven (filven, seqven, datope);

-- The chain's own fields of a document, shown through the record-panel layout "PVEN".
CREATE TABLE tp_ven (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    pedcli   VARCHAR(20),               -- the customer's order number
    obrent   VARCHAR(60),               -- the building site of the delivery
    datprv   TIMESTAMP,                 -- expected delivery
    CONSTRAINT pk_pven PRIMARY KEY (codfil, sequen),
    CONSTRAINT fk_pven_ven FOREIGN KEY (codfil, sequen) REFERENCES kv_ven (codfil, sequen)
);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, tipcpo, tipfil, descpo, podnul) VALUES
    ('PVEN', 'CODFIL', 'Filial', 'C', NULL, NULL, 'F'),
    ('PVEN', 'SEQUEN', 'Sequência', 'C', NULL, NULL, 'F'),
    ('PVEN', 'PEDCLI', 'Pedido do Cliente', 'C', NULL, NULL, 'T'),
    ('PVEN', 'OBRENT', 'Obra de Entrega', 'C', NULL, NULL, 'T'),
    ('PVEN', 'DATPRV', 'Previsão de Entrega', 'D', NULL, NULL, 'T');

-- Commissions of a sale (FILREC, SEQREC of KV_VEN) per seller or indicator: FLGEST 'A' open, '2' authorised,
-- 'P' paid, 'C' cancelled (reopened in the commissions screen of the back office).
CREATE TABLE kv_cms (
    codfil   VARCHAR(3) NOT NULL,
    sequen   VARCHAR(10) NOT NULL,
    filrec   VARCHAR(3),
    seqrec   VARCHAR(10),
    filusu   VARCHAR(3),                -- the seller or the indicator's partner
    codusu   VARCHAR(6),
    flgest   CHAR(1) DEFAULT 'A',
    vlrbas   NUMERIC(15,2),             -- the commission's base
    percms   NUMERIC(7,4),
    vlrcms   NUMERIC(15,2),
    datinc   TIMESTAMP,
    CONSTRAINT pk_cms PRIMARY KEY (codfil, sequen),
    CONSTRAINT ck_cms_flgest CHECK (flgest IN ('A', '2', 'P', 'C'))
);
CREATE INDEX ix_cms_rec ON kv_cms (filrec, seqrec);

-- Additional services sold with a document (FILVEN, SEQVEN of KV_SAV as VEN_CODFIL, VEN_SEQUEN),
-- with the service's name.
CREATE VIEW tv_sav AS
SELECT sav.*, sav.filven AS ven_codfil, sav.seqven AS ven_sequen, sad.dessad
  FROM kv_sav sav
  LEFT JOIN td_sad sad ON sad.codtab = sav.codsad
 WHERE sav.filven IS NOT NULL;

-- The checkout operations as the maintenance lists them: the signed KV_OPE rows with the coupon, the operation's
-- kind and its documentation text derived from what each row holds, and the customer of the sale it paid.
CREATE VIEW tv_ope AS
SELECT ope.codfil, ope.numecf, ope.trn_id, ope.filrec, ope.seqrec,
       COALESCE(ope.cupfis, ven.numnot) AS cupfis,
       ope.numite, ope.vlrope, ope.datope,
       CAST(CASE WHEN ope.filchr IS NOT NULL THEN 'Cheque'
                 WHEN ope.filtef IS NOT NULL OR ope.cartao IS NOT NULL THEN 'Cartão'
                 WHEN ope.filccc IS NOT NULL THEN 'Conta Corrente'
                 WHEN ope.filfin IS NOT NULL THEN 'Financeira'
                 WHEN ope.outros IS NOT NULL THEN 'Outros'
                 ELSE 'Dinheiro' END AS VARCHAR(30)) AS tipope,
       CAST(COALESCE(ope.doctro, '') || CASE WHEN ope.numpar IS NULL THEN ''
                                             ELSE ' Parcela ' || ope.numpar || COALESCE('/' || ope.subpar, '') END
            AS VARCHAR(4000)) AS docume,
       ven.filcli, ven.codcli
  FROM kv_ope ope
  LEFT JOIN kv_ven ven ON ven.codfil = ope.filrec AND ven.sequen = ope.seqrec;

-- The quantity in the sold size: the quantity times the size's conversion factor (1 when it has none).
CREATE FUNCTION qtdconvertida(p_codtam VARCHAR, p_qtd NUMERIC) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT p_qtd * COALESCE((SELECT MAX(sub.fatcon) FROM kv_sub sub WHERE sub.codite = p_codtam AND sub.fatcon > 0), 1)
$$;

-- The quantity of a sold item still waiting for delivery (its QTDPEN), never above the quantity given.
CREATE FUNCTION qtdpendente(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER, p_qtd NUMERIC) RETURNS NUMERIC
LANGUAGE sql STABLE AS $$
    SELECT LEAST(GREATEST(COALESCE(MAX(qtdpen), 0), 0), ABS(p_qtd))
      FROM kv_ive WHERE codfil = p_codfil AND sequen = p_sequen AND numite = p_numite
$$;

-- The CFOP of an item without its own: the nature's in-state code for a sale in the branch's state (UFLOJA 'T'),
-- the out-of-state one otherwise.
CREATE FUNCTION naturezavenda(p_ufloja VARCHAR, p_icmtip VARCHAR, p_natden NUMERIC, p_natfor NUMERIC,
                              p_substt NUMERIC) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT CAST(CASE WHEN p_ufloja = 'T' THEN p_natden ELSE p_natfor END AS VARCHAR)
$$;

-- The documents whose items name this item as their origin, as "branch-ECF/series number", joined by ", ".
CREATE FUNCTION notasvinculadas(p_codfil VARCHAR, p_sequen VARCHAR, p_numite INTEGER) RETURNS VARCHAR
LANGUAGE sql STABLE AS $$
    SELECT string_agg(DISTINCT ven.codfil || '-' || ven.numecf || '/' || ven.codser || ven.numnot, ', ')
      FROM kv_ive ive
      JOIN kv_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
     WHERE ive.filori = p_codfil AND ive.numori = p_sequen AND ive.iteori = p_numite
$$;

-- The first text when the condition is 'T', the second otherwise.
CREATE FUNCTION iif_char_char(p_condicao VARCHAR, p_verdadeiro VARCHAR, p_falso VARCHAR) RETURNS VARCHAR
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_condicao = 'T' THEN p_verdadeiro ELSE p_falso END
$$;

INSERT INTO kv_dom (codarq, nomcpo, codchr, desdom) VALUES
    ('IVE', 'ICMTIP', 'T', 'Tributado'),
    ('IVE', 'ICMTIP', 'S', 'Substituição Tributária'),
    ('IVE', 'ICMTIP', 'I', 'Isento'),
    ('IVE', 'ICMTIP', 'N', 'Não Tributado'),
    ('IVE', 'ICMTIP', 'R', 'Redução de Base'),
    ('IVE', 'VINCUL', 'F', 'Entrega Futura'),
    ('IVE', 'VINCUL', 'V', 'Venda Vinculada'),
    ('IVE', 'VINCUL', 'N', 'Sem Vínculo'),
    ('IVE', 'SITKIT', '1', 'Kit'),
    ('IVE', 'SITKIT', '2', 'Normal'),
    ('IVE', 'SITKIT', '3', 'Componente de Kit'),
    ('IVE', 'SITMOV', 'V', 'Vendido'),
    ('IVE', 'SITMOV', 'D', 'Devolvido'),
    ('IVE', 'SITMOV', 'C', 'Cancelado'),
    ('IVE', 'LANEST', 'T', 'Movimenta Estoque'),
    ('IVE', 'LANEST', 'F', 'Não Movimenta'),
    ('IVE', 'TIPPRO', '0', 'Mercadoria'),
    ('IVE', 'TIPPRO', '1', 'Serviço'),
    ('IVE', 'TIPPRO', '2', 'Produção Própria'),
    ('IVE', 'TIP001', 'M', 'ICMS'),
    ('IVE', 'TIP001', 'S', 'ISS'),
    ('IVE', 'TRAIMP', '1', 'Marítima'),
    ('IVE', 'TRAIMP', '4', 'Aérea'),
    ('IVE', 'TRAIMP', '7', 'Rodoviária'),
    ('VEN', 'FLGNFE', '0', 'Não Enviada'),
    ('VEN', 'FLGNFE', '1', 'Autorizada'),
    ('VEN', 'FLGNFE', '2', 'Rejeitada'),
    ('VEN', 'FLGNFE', '3', 'Cancelada'),
    ('VEN', 'FLGNFE', '4', 'Denegada'),
    ('VEN', 'FLGNFE', '5', 'Inutilizada'),
    ('CHR', 'FLGEST', 'A', 'Em aberto'),
    ('CHR', 'FLGEST', 'B', 'Baixado'),
    ('CHR', 'FLGEST', 'C', 'Compensado'),
    ('CHR', 'FLGEST', 'D', 'Devolvido'),
    ('CCC', 'STATUS', 'A', 'Em aberto'),
    ('CCC', 'STATUS', 'P', 'Pago'),
    ('CCC', 'STATUS', 'F', 'Faturado')
ON CONFLICT DO NOTHING;
INSERT INTO kv_dom (codarq, nomcpo, codstr, desdom) VALUES
    ('IVE', 'SITIPI', '50', 'Saída tributada'),
    ('IVE', 'SITIPI', '52', 'Saída isenta'),
    ('IVE', 'SITIPI', '53', 'Saída não tributada'),
    ('IVE', 'SITIPI', '99', 'Outras saídas')
ON CONFLICT DO NOTHING;

-- The receivables layout the instalment tab lists, and the cheque and current-account layouts whose domain
-- texts the payment grids show.
INSERT INTO kv_arq (codtab, path, nomtab) VALUES ('REC', 'KV_REC', 'Contas a Receber'), ('CHR', 'KV_CHR', 'Cheques'),
    ('CCC', 'KV_CCC', 'Conta Corrente') ON CONFLICT DO NOTHING;
INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, tamcpo, numdec, codgru, sequen) VALUES
    ('REC', 'NUMPAR', 'Parcela', 'NUMPAR', NULL, 'S', 3, 0, 1, 1),
    ('REC', 'SUBPAR', 'Sub-Parcela', 'SUBPAR', NULL, NULL, 2, 0, 1, 2),
    ('REC', 'FLGEST', 'Situação', '(CASE REC.FLGEST WHEN ''A'' THEN ''Aberto'' WHEN ''P'' THEN ''Pago'' WHEN ''C'' ' ||
        'THEN ''Cancelado'' ELSE REC.FLGEST END)', NULL, NULL, 10, 0, 1, 3),
    ('REC', 'DATVEN', 'Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 4),
    ('REC', 'VLRPAR', 'Vlr. Parcela', 'VLRPAR', NULL, 'F', 15, 2, 1, 5),
    ('REC', 'VLRPGT', 'Vlr. Pago', 'VLRPGT', NULL, 'F', 15, 2, 1, 6),
    ('REC', 'VLRCOR', 'Vlr. Corrigido', 'VLRPAR', NULL, 'F', 15, 2, 1, 7),
    ('REC', 'VLRDES', 'Vlr. Desconto', 'VLRDES', NULL, 'F', 15, 2, 1, 8),
    ('REC', 'PAGAME', 'Pagamento', 'PAGAME', NULL, NULL, 10, 0, 1, 9),
    ('CHR', 'NUMCHE', 'Cheque', 'NUMCHE', NULL, NULL, 10, 0, 1, 1),
    ('CHR', 'CODBCO', 'Banco', 'CODBCO', NULL, NULL, 5, 0, 1, 2),
    ('CHR', 'CODAGE', 'Agência', 'CODAGE', NULL, NULL, 6, 0, 1, 3),
    ('CHR', 'NUMCON', 'Conta', 'NUMCON', NULL, NULL, 10, 0, 1, 4),
    ('CHR', 'FLGEST', 'Situação', 'FLGEST', 'D', NULL, 1, 0, 1, 5),
    ('CHR', 'DATVEN', 'Data Vencimento', 'DATVEN', NULL, NULL, 10, 0, 1, 6),
    ('CHR', 'VLRCHE', 'Valor Cheque', 'VLRCHE', NULL, 'F', 15, 2, 1, 7),
    ('CCC', 'NUMDOC', 'Documento', 'NUMDOC', NULL, NULL, 12, 0, 1, 1),
    ('CCC', 'STATUS', 'Situação', 'STATUS', 'D', NULL, 1, 0, 1, 2),
    ('CCC', 'VLRLAN', 'Valor Lançamento', 'VLRLAN', NULL, 'F', 15, 2, 1, 3)
ON CONFLICT DO NOTHING;

