// zorva-cli --mcp fed hostile lines directly: every line it writes must be
// one JSON-RPC message, each bad line gets its error, and it keeps serving.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

const cli = process.env.ZORVA_CLI;
if (!cli) throw new Error('ZORVA_CLI must name the zorva-cli program');

// Writes the bytes, closes standard input and returns the output lines and
// the exit status.
function exchange(input) {
  return new Promise((resolve, reject) => {
    const child = spawn(cli, ['--mcp'], { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => {
      const text = Buffer.concat(out).toString('utf8');
      resolve({ status, text, stderr: Buffer.concat(err).toString('utf8') });
    });
    child.stdin.end(input);
  });
}

const parseError = { jsonrpc: '2.0', id: null, error: { code: -32700, message: 'Parse error' } };
const invalid = (id) => ({ jsonrpc: '2.0', id, error: { code: -32600, message: 'Invalid Request' } });

test('malformed lines get errors and the server serves on', async () => {
  const input = Buffer.concat([
    Buffer.from('\n   \t\n'),  // blank: nothing
    Buffer.from('42\n'),
    Buffer.from('{"jsonrpc":"2.0","id":1,"method":\n'),  // cut short
    Buffer.from('{"jsonrpc":"2.0","id":2,"method":"ping","x":"'),
    Buffer.from([0xff, 0xfe]),
    Buffer.from('"}\n'),  // invalid UTF-8
    Buffer.from('[]\n'),
    Buffer.from('{"method":5,"id":7}\n'),
    Buffer.from('{"jsonrpc":"2.0","method":"ping"}\n'),  // notification: nothing
    Buffer.from('[{"jsonrpc":"2.0","id":3,"method":"ping"},5]\n'),
    Buffer.from('{"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"run_command","arguments":{"command":5}}}\n'),
    Buffer.from('{"jsonrpc":"2.0","id":5,"method":"Ping"}\n'),
    Buffer.from('{"jsonrpc":"2.0","id":6,"method":"ping"}\r\n'),
  ]);
  const { status, text } = await exchange(input);
  assert.equal(status, 0);
  assert.ok(text.endsWith('\n'), 'every message ends its line');
  const lines = text.slice(0, -1).split('\n');
  const messages = lines.map((line) => JSON.parse(line));  // nothing but JSON on standard output
  assert.deepEqual(messages.slice(0, 5), [
    parseError,
    parseError,
    parseError,
    invalid(null),
    invalid(7),
  ]);
  assert.deepEqual(messages[5], [{ jsonrpc: '2.0', id: 3, result: {} }, invalid(null)]);
  assert.equal(messages[6].id, 4);
  assert.equal(messages[6].result.isError, true);
  assert.deepEqual(messages[7], { jsonrpc: '2.0', id: 5, error: { code: -32601, message: 'Method not found: Ping' } });
  assert.deepEqual(messages[8], { jsonrpc: '2.0', id: 6, result: {} });
  assert.equal(messages.length, 9);
});

test('standard output carries only protocol lines while commands print', async () => {
  const input =
    '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}}\n' +
    '{"jsonrpc":"2.0","id":2,"method":"logging/setLevel","params":{"level":"info"}}\n' +
    '{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"NOSUCHCOMMAND\\nLINE 0,0 10,0 "},"_meta":{"progressToken":"p"}}}\n';
  const { status, text } = await exchange(input);
  assert.equal(status, 0);
  const messages = text.trimEnd().split('\n').map((line) => JSON.parse(line));
  assert.equal(messages[0].result.protocolVersion, '2024-11-05');
  const reply = messages.at(-1);
  assert.equal(reply.id, 3);
  for (const note of messages.slice(2, -1)) {
    assert.ok(['notifications/progress', 'notifications/message'].includes(note.method), JSON.stringify(note));
    assert.equal(note.jsonrpc, '2.0');
    assert.equal(note.id, undefined);
  }
});

test('every progress notification of a call comes before its reply', async () => {
  let input = '';
  const call = (id, token) =>
    JSON.stringify({
      jsonrpc: '2.0',
      id,
      method: 'tools/call',
      params: { name: 'run_command', arguments: { command: 'LINE 0,0 1000,0 \nNOSUCHCOMMAND' }, _meta: { progressToken: token } },
    });
  for (let i = 1; i <= 20; ++i) input += call(i, `p${i}`) + '\n';
  input += `[${call(21, 'p21')},${call(22, 'p22')}]\n`;
  const { status, text } = await exchange(input);
  assert.equal(status, 0);
  const seen = new Map();
  const answered = new Set();
  const reply = (message) => {
    const token = `p${message.id}`;
    assert.equal(seen.get(token), message.result.structuredContent.log.length, `request ${message.id}`);
    answered.add(token);
  };
  for (const line of text.trimEnd().split('\n')) {
    const message = JSON.parse(line);
    if (Array.isArray(message)) {
      message.forEach(reply);
    } else if (message.method === 'notifications/progress') {
      const { progressToken, progress } = message.params;
      assert.ok(!answered.has(progressToken), `progress after the reply: ${line}`);
      assert.equal(progress, (seen.get(progressToken) ?? 0) + 1);
      seen.set(progressToken, progress);
    } else {
      reply(message);
    }
  }
  assert.equal(answered.size, 22);
});

test('request ids come back exactly as written', async () => {
  const ids = ['-9223372036854775809', '12345678901234567890123', '1e400', '-0', '1.50'];
  const ping = (id) => `{"jsonrpc":"2.0","id":${id},"method":"ping"}`;
  const pong = (id) => `{"jsonrpc":"2.0","id":${id},"result":{}}`;
  const input = ids.map((id) => ping(id) + '\n').join('') + `[${ids.map(ping).join(',')}]\n`;
  const { status, text } = await exchange(input);
  assert.equal(status, 0);
  const lines = text.trimEnd().split('\n');
  assert.deepEqual(lines, [...ids.map(pong), `[${ids.map(pong).join(',')}]`]);
});
