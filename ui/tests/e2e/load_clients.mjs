// Clients of the load test, run in a worker thread: each client keeps one
// connection of its own, as a page does, and makes its calls one after the
// other, alternating `get_person` and `list_persons`. Several workers share
// the clients, so the time measured is the program's, not the time one
// JavaScript thread needs to serve fifty clients.
//
// workerData: { port, host, cookie, token, ids, clients: [index...], calls }.
// Posts back { latencies: [ms...], failures: [text...] }.
import { Agent, request } from "node:http";
import { parentPort, workerData } from "node:worker_threads";

const { port, host, cookie, token, ids, clients, calls } = workerData;

function caller() {
  const agent = new Agent({ keepAlive: true, maxSockets: 1 });
  const headers = { Host: host, Cookie: cookie, "Quorvel-Window": token, "Content-Type": "application/json" };
  return (command, args) =>
    new Promise((resolve) => {
      const body = JSON.stringify(args);
      const sent = request(
        { host: "127.0.0.1", port, path: `/ipc/${command}`, method: "POST", agent,
          headers: { ...headers, "Content-Length": Buffer.byteLength(body) } },
        (response) => {
          const chunks = [];
          response.on("data", (chunk) => chunks.push(chunk));
          response.on("end", () => {
            let parsed = null;
            try {
              parsed = JSON.parse(Buffer.concat(chunks).toString("utf8"));
            } catch {
              // an unreadable body is reported as a failure below
            }
            resolve({ status: response.statusCode, body: parsed });
          });
        },
      );
      sent.on("error", (error) => resolve({ status: 0, body: String(error) }));
      sent.end(body);
    });
}

const latencies = [];
const failures = [];
await Promise.all(
  clients.map(async (client) => {
    const call = caller();
    for (let i = 0; i < calls; ++i) {
      const id = ids[(client * calls + i) % ids.length];
      const started = performance.now();
      if (i % 2 === 0) {
        const answer = await call("get_person", { id });
        if (answer.status !== 200 || answer.body?.id !== id) failures.push(`get_person ${id}: ${answer.status}`);
      } else {
        const answer = await call("list_persons", { query: "", limit: 50, offset: (client * 7 + i) % 400 });
        if (answer.status !== 200 || !Array.isArray(answer.body)) failures.push(`list_persons: ${answer.status}`);
      }
      latencies.push(performance.now() - started);
    }
  }),
);
parentPort.postMessage({ latencies, failures });
