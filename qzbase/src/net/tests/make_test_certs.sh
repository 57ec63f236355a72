#!/bin/sh
# Certificates for the HTTPS client tests, written into the directory given:
#   test-ca.pem        the authority the client is told to trust
#   good.pem/.key      for 127.0.0.1 and localhost, signed by test-ca
#   wrong-host.pem/.key for another host name, signed by test-ca
#   untrusted.pem/.key for 127.0.0.1, signed by an authority the client does not know
set -e
cd "$1"

authority() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=$1" -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

certificate() {
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=$1" \
        -keyout "$1.key" -out "$1.csr" 2>/dev/null
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 \
        -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}

authority test-ca
authority other-ca
certificate good test-ca "IP:127.0.0.1,DNS:localhost"
certificate wrong-host test-ca "DNS:wrong-host.invalid"
certificate untrusted other-ca "IP:127.0.0.1,DNS:localhost"
