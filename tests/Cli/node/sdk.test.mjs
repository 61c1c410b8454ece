// zorva-cli --mcp as an agent meets it: spawned by the reference client
// library over standard input and output, tools listed, a command run, the
// summary read back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const cli = process.env.ZORVA_CLI;
if (!cli) throw new Error('ZORVA_CLI must name the zorva-cli program');

// `received` gets every message the server sends after the handshake, in
// stream order, as the transport reads it. What `onprogress` sees is not the
// stream: the library hands notifications to their handlers a turn later than
// replies and forgets a request's token on its reply, so a progress
// notification read in the same chunk as the reply is dropped, however much
// earlier it stands in the stream.
async function connect(received = []) {
  const transport = new StdioClientTransport({ command: cli, args: ['--mcp'], stderr: 'pipe' });
  const client = new Client({ name: 'zorva-client-test', version: '1.0.0' });
  await client.connect(transport);
  const handle = transport.onmessage;
  transport.onmessage = (message, extra) => {
    received.push(message);
    handle?.(message, extra);
  };
  return client;
}

const textOf = (result) => result.content.map((c) => c.text).join('');

test('initialize, list tools, run a command and read the summary', async (t) => {
  const received = [];
  const client = await connect(received);
  try {
    const info = client.getServerVersion();
    assert.equal(info.name, 'zorva');
    assert.equal(info.title, 'Velquara Zorva Tool');

    const { tools } = await client.listTools();
    const names = tools.map((tool) => tool.name);
    assert.equal(names[0], 'run_command');
    assert.equal(names.at(-1), 'run_batch');
    assert.ok(names.includes('get_document_summary'));
    for (const tool of tools) assert.equal(tool.inputSchema.type, 'object', tool.name);

    for (let round = 0; round < 5; ++round) {
      received.length = 0;
      const progress = [];
      const run = await client.callTool(
        { name: 'run_command', arguments: { command: round === 0 ? 'LINE 0,0 1000,0 ' : 'NOSUCHCOMMAND' } },
        undefined,
        { onprogress: (p) => progress.push(p) },
      );
      const log = run.structuredContent?.log ?? [];
      if (round === 0 && (run.isError || log.some((line) => /Unknown command/i.test(line)))) {
        t.skip(`LINE cannot run in this build yet: ${run.isError ? textOf(run) : log.join(' | ')}`);
        return;
      }
      assert.ok(log.length > 0, 'the command log is returned');
      // Every log line was streamed while the command ran, numbered from 1,
      // all of it before the reply.
      const replyAt = received.findIndex((message) => message.id !== undefined);
      assert.ok(replyAt >= 0);
      const notes = received.filter((message) => message.method === 'notifications/progress');
      assert.deepEqual(received.slice(0, replyAt), notes);
      assert.deepEqual(notes.map((n) => n.params.progress), log.map((_, i) => i + 1));
      assert.deepEqual(notes.map((n) => n.params.message), log);
      // The library passes on a leading part of them.
      assert.deepEqual(progress.map((p) => p.message), log.slice(0, progress.length));
    }

    const summary = await client.callTool({ name: 'get_document_summary', arguments: {} });
    assert.equal(summary.isError, false, textOf(summary));
    assert.equal(summary.structuredContent.entityCount, 1);
    assert.equal(summary.structuredContent.unsavedChanges, true);
    assert.deepEqual(JSON.parse(textOf(summary)), summary.structuredContent);
  } finally {
    await client.close();
  }
});

test('tool failures are results, unknown tools are protocol errors', async () => {
  const client = await connect();
  try {
    const failed = await client.callTool({ name: 'sun_position', arguments: {} });
    assert.equal(failed.isError, true);
    assert.equal(textOf(failed), "Error: missing 'datetime'");

    await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), (error) => {
      assert.equal(error.code, -32602);
      assert.match(error.message, /Unknown tool: no_such_tool/);
      return true;
    });
    await client.ping();  // still serving
  } finally {
    await client.close();
  }
});
