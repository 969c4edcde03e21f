// Drives the cost server with jayson, an outside JSON-RPC 2.0 client, the way any other client would:
// a login, then a few methods with the bearer token, a batch, a notification and some bad calls.
//   node conformance.js HOST PORT OPERATOR PASSWORD_FILE
// Exits 0 when every answer is as the wire protocol says, 1 (with the reason on stderr) otherwise.
'use strict';

const fs = require('fs');
const jayson = require('jayson');

const [host, port, operator, passwordFile] = process.argv.slice(2);
if (!host || !port || !operator || !passwordFile) {
  console.error('uso: node conformance.js HOST PORT OPERADOR ARQUIVO_DA_SENHA');
  process.exit(2);
}
const password = fs.readFileSync(passwordFile, 'utf8').split(/\r?\n/)[0];
const path = '/rpc/Vtr51400.rdmEvolCusto';

function client(token) {
  const headers = token ? { Authorization: 'Bearer ' + token } : {};
  return jayson.client.http({ host, port: Number(port), path, headers });
}

function call(c, method, params) {
  return new Promise((resolve, reject) => {
    c.request(method, params, (err, response) => (err ? reject(err) : resolve(response)));
  });
}

function batch(c, requests) {
  return new Promise((resolve, reject) => {
    c.request(requests, (err, responses) => (err ? reject(err) : resolve(responses)));
  });
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

function checkPacket(result, what) {
  check(result && Array.isArray(result.fields) && Array.isArray(result.rows), what + ': not a data packet');
  for (const f of result.fields) {
    check(typeof f.name === 'string' && ['string', 'float', 'datetime', 'integer'].includes(f.type),
      what + ': bad field ' + JSON.stringify(f));
  }
  for (const r of result.rows) check(r.length === result.fields.length, what + ': row width');
}

function checkError(response, code, what) {
  check(response.error && response.error.code === code,
    what + ': expected error ' + code + ', got ' + JSON.stringify(response));
  check(typeof response.error.message === 'string' && response.error.message.length > 0, what + ': no message');
}

async function main() {
  const anonymous = client();
  const login = await call(anonymous, 'Login', [operator, password]);
  check(login.result && typeof login.result.token === 'string', 'Login: ' + JSON.stringify(login));
  const { token, FiliProc: branch } = login.result;
  check(typeof branch === 'string' && typeof login.result.ModuFili === 'boolean', 'Login: branch values');

  const wrong = await call(anonymous, 'Login', [operator, password + 'x']);
  checkError(wrong, 1002, 'Login with a wrong password');
  checkError(await call(anonymous, 'GetVoo', ['T', branch, '0001']), 1002, 'GetVoo without a token');

  const c = client(token);
  const voos = await call(c, 'GetVoo', ['T', branch, '0001']);
  check(!voos.error, 'GetVoo: ' + JSON.stringify(voos.error));
  checkPacket(voos.result, 'GetVoo');
  check(voos.result.rows.length > 0, 'GetVoo: no flights in the sample');

  const receitas = await call(c, 'GetReceita', ['4', '', 'T']);
  check(!receitas.error, 'GetReceita: ' + JSON.stringify(receitas.error));
  checkPacket(receitas.result, 'GetReceita');

  checkError(await call(c, 'GetVoo', ['T']), 1001, 'GetVoo with one argument');
  checkError(await call(c, 'GetEmpresa', [branch, '2025-13-01', '2025-12-31']), 1001, 'GetEmpresa with a bad date');
  checkError(await call(c, 'GetNada', []), -32601, 'an unknown method');

  const answers = await batch(c, [
    c.request('GetVoo', ['T', branch, '0001'], 'b1'),
    c.request('GetNada', [], 'b2'),
    c.request('GetVoo', ['T', branch, '0001'], null), // a notification: no answer
  ]);
  check(Array.isArray(answers) && answers.length === 2, 'batch: ' + JSON.stringify(answers));
  const byId = Object.fromEntries(answers.map((a) => [a.id, a]));
  checkPacket(byId.b1 && byId.b1.result, 'batch GetVoo');
  checkError(byId.b2, -32601, 'batch unknown method');
}

main().then(
  () => process.exit(0),
  (err) => {
    console.error('conformance: ' + (err && err.message ? err.message : String(err)));
    process.exit(1);
  },
);
