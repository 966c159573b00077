-- Demo rows of the DAV screen's pharmacy side: the company works as a pharmacy and its doctors.

CREATE FUNCTION carrega_demo_dav_periferia() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE kv_cfg SET tipfar = 'T';
    INSERT INTO kv_dou (codfil, nomdou, numcrm, sigest) VALUES
        ('001', 'HELENA MARQUES', '52310', 'SP'),
        ('001', 'RAFAEL TEIXEIRA', '48822', 'SP'),
        ('002', 'BEATRIZ NOGUEIRA', '30117', 'RJ');
END
$$;
