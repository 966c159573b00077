-- The tint web application that keeps the dispensing queue of the tint systems: where the DAV screen sends a
-- saved DAV's tints. The first row counts; the development row points at the local machine.

SET search_path = public, dialeto, oracle, pg_catalog;

CREATE TABLE gx_cfg (
    gx_cfglojanewebhost     VARCHAR(100),
    gx_cfglojanewebport     INTEGER,
    -- Joined to the object names as stored: it carries its own leading and trailing "/".
    gx_cfglojanewebbaseurl  VARCHAR(200)
);

INSERT INTO gx_cfg (gx_cfglojanewebhost, gx_cfglojanewebport, gx_cfglojanewebbaseurl)
    VALUES ('localhost', 8080, '/lojaneweb/servlet/');
