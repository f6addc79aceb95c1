// Starts fulbex-web on a free loopback port and gives its address.
import { spawn } from 'node:child_process';

export async function startServer(serverPath, args) {
  const child = spawn(serverPath, ['--listen', '127.0.0.1:0', ...args], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/\S+)/);
      if (m) resolve(m[1].replace(/\/$/, ''));
    });
    child.on('exit', (code) => reject(new Error(`fulbex-web exited with ${code}`)));
    setTimeout(() => reject(new Error('fulbex-web did not start')), 10000);
  });
  return { url, stop: () => child.kill('SIGTERM'), child };
}
