// The problem matcher of the extension (package.json) and of tasks.json, applied to what
// `korvane --check` really prints for a script with two errors: each error line must give the
// file, line, column, severity and message; the quoted source lines and the summary give none.
// Usage: node problem-matcher.js PATH-TO-KORVANE
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const program = process.argv[2];
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-matcher-'));
const script = path.join(dir, 'script.txt');
fs.writeFileSync(script, 'x = 1;\nobject 3 position(1, 2;\n  scene bogus 1;\n');
const run = childProcess.spawnSync(program, ['--check', dir], { encoding: 'utf8' });
fs.rmSync(dir, { recursive: true, force: true });
assert.strictEqual(run.status, 1, 'korvane --check exit status: ' + run.status + '\n' + run.stderr);

const here = __dirname;
const manifest = JSON.parse(fs.readFileSync(path.join(here, '..', 'package.json'), 'utf8'));
const tasks = JSON.parse(fs.readFileSync(path.join(here, '..', 'tasks.json'), 'utf8'));
const matchers = {
  'package.json $korvane': manifest.contributes.problemMatchers.find((m) => m.name === 'korvane').pattern,
  'tasks.json': tasks.tasks[0].problemMatcher.pattern,
};
for (const [where, pattern] of Object.entries(matchers)) {
  const problems = [];
  for (const line of run.stderr.split('\n')) {
    const match = new RegExp(pattern.regexp).exec(line);
    if (!match) continue;
    problems.push({
      file: match[pattern.file], line: Number(match[pattern.line]), column: Number(match[pattern.column]),
      severity: match[pattern.severity], message: match[pattern.message],
    });
  }
  assert.deepStrictEqual(problems.map((p) => [p.file, p.line, p.column, p.severity]),
                         [[script, 2, 23, 'error'], [script, 3, 9, 'error']],
                         where + ' read:\n' + JSON.stringify(problems, null, 1) + '\nfrom:\n' + run.stderr);
  for (const problem of problems) assert.ok(problem.message.length > 0, where + ': empty message');
  console.log(where + ': ' + problems.length + ' problems from korvane --check, as expected');
}
