BEGIN;
ALTER TABLE inutilizacao ADD COLUMN inu_modfis varchar(2) NOT NULL DEFAULT '65';
ALTER TABLE inutilizacao ADD COLUMN inu_tipamb numeric(1) NOT NULL DEFAULT 1;
UPDATE inutilizacao
   SET inu_modfis = CASE WHEN strpos(inu_xml, '<mod>55</mod>') > 0 THEN '55' ELSE '65' END,
       inu_tipamb = CASE WHEN strpos(inu_xml, '<tpAmb>1</tpAmb>') > 0 THEN 1 ELSE 2 END
 WHERE inu_xml IS NOT NULL;
ALTER TABLE inutilizacao ADD CONSTRAINT ck_inu_modfis CHECK (inu_modfis IN ('55', '65'));
ALTER TABLE inutilizacao ADD CONSTRAINT ck_inu_tipamb CHECK (inu_tipamb IN (1, 2));
UPDATE base SET bas_verbas = 48 WHERE bas_verbas < 48;
END;
