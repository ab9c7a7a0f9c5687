// Runs `korvane --check` on the folder of a Korvane script when it is saved, as a task whose
// problem matcher ($korvane, see package.json) turns "korvane: FILE:LINE:COLUMN: ..." lines into
// problems. Uses only the editor's own API: no packages to install.
const vscode = require('vscode');

function checkTask(folder, directory) {
  const configuration = vscode.workspace.getConfiguration('korvane');
  const program = configuration.get('executable', 'korvane');
  const execution = new vscode.ShellExecution(program, ['--check', directory]);
  const task = new vscode.Task({ type: 'korvane', check: directory }, folder || vscode.TaskScope.Workspace,
                               'check ' + directory, 'korvane', execution, ['$korvane']);
  task.presentationOptions = { reveal: vscode.TaskRevealKind.Never, clear: true };
  return task;
}

function activate(context) {
  context.subscriptions.push(vscode.tasks.registerTaskProvider('korvane', {
    provideTasks: () => [],
    resolveTask: (task) => checkTask(task.scope, task.definition.check),
  }));
  context.subscriptions.push(vscode.workspace.onDidSaveTextDocument((document) => {
    if (document.languageId !== 'korvane' || document.uri.scheme !== 'file') return;
    if (!vscode.workspace.getConfiguration('korvane').get('checkOnSave', true)) return;
    const directory = require('path').dirname(document.uri.fsPath);
    vscode.tasks.executeTask(checkTask(vscode.workspace.getWorkspaceFolder(document.uri), directory));
  }));
}

function deactivate() {}

module.exports = { activate, deactivate };
