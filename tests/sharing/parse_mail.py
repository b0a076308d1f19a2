#!/usr/bin/python3
"""Parses a stored message with Python's email package and prints what the
tests check, as JSON: header values, the parts' types, the text part and
the attachment's decoded bytes (Base64)."""
import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.compat32)
parts = []
for part in msg.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b""
    parts.append({
        "type": part.get_content_type(),
        "filename": part.get_filename(),
        "charset": part.get_content_charset(),
        "bytes": base64.b64encode(payload).decode(),
    })
print(json.dumps({
    "headers": {k: v for k, v in msg.items()},
    "multipart": msg.is_multipart(),
    "boundary": msg.get_boundary(),
    "defects": len(msg.defects),
    "parts": parts,
}))
