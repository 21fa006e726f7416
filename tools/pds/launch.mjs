// Starts the reference Bluesky network (a PLC directory and a PDS, no
// AppView) on 127.0.0.1 and prints "PDS <address>" once it listens; ends it
// on SIGTERM or SIGINT.
//   node launch.mjs <folder holding node_modules>
// The caller gives it a TMPDIR of its own: the servers keep their data there
// and do not remove it.
import dns from 'node:dns';
import net from 'node:net';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const tools = process.argv[2];
if (!tools) {
  console.error('usage: launch.mjs <folder holding node_modules>');
  process.exit(2);
}

// The servers listen on every interface when given only a port; the tests'
// servers stay on loopback. "localhost" in their own addresses must then
// find 127.0.0.1 first.
dns.setDefaultResultOrder('ipv4first');
const listen = net.Server.prototype.listen;
net.Server.prototype.listen = function (...args) {
  if (typeof args[0] === 'number' && typeof args[1] !== 'string') {
    args.splice(1, 0, '127.0.0.1');
  } else if (args[0] && typeof args[0] === 'object' && args[0].path === undefined && !args[0].host) {
    args[0] = { ...args[0], host: '127.0.0.1' };
  }
  return listen.apply(this, args);
};

const devEnv = path.join(tools, 'node_modules', '@atproto', 'dev-env', 'dist', 'index.js');
const { TestNetworkNoAppView } = await import(pathToFileURL(devEnv).href);
const network = await TestNetworkNoAppView.create({});

let closing = false;
async function close(code) {
  if (closing) return;
  closing = true;
  try {
    await network.close();
  } catch (err) {
    console.error(`closing the network: ${err}`);
  }
  process.exit(code);
}
process.on('SIGTERM', () => close(0));
process.on('SIGINT', () => close(0));

console.log(`PDS http://127.0.0.1:${network.pds.port}`);
console.log(`PLC http://127.0.0.1:${network.plc.port}`);
