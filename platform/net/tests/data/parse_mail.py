"""Reads a received mail with Python's own parser; prints its parts and saves its attachments.

Usage: parse_mail.py MESSAGE OUTDIR
Prints JSON: subject, from, to, cc, bcc (the header, or null), body, plain (the plain body, or null),
structure (content types, depth first), attachments (names in order).
"""
import email
import email.policy
import json
import os
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
body = msg.get_body(preferencelist=("html", "plain"))
plain = msg.get_body(preferencelist=("plain",))
names = []
for part in msg.iter_attachments():
    name = part.get_filename()
    names.append(name)
    with open(os.path.join(sys.argv[2], name), "wb") as out:
        out.write(part.get_payload(decode=True))
print(json.dumps({
    "subject": str(msg["subject"]),
    "from": str(msg["from"]),
    "to": str(msg["to"]),
    "cc": str(msg["cc"]),
    "bcc": None if msg["bcc"] is None else str(msg["bcc"]),
    "body": body.get_content() if body is not None else None,
    "plain": plain.get_content() if plain is not None else None,
    "structure": [p.get_content_type() for p in msg.walk()],
    "attachments": names,
}, ensure_ascii=False))
