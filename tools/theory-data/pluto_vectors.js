// Reads TD Julian dates, one a line, from stdin and writes Pluto's
// heliocentric position (AU, mean equator and equinox of J2000) at each,
// one "x y z" line, from the npm package astronomy-engine, whose main file
// is the first argument.
const engine = require(process.argv[2]);
const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter(s => s.trim() !== '');
const out = lines.map(s => {
  const time = engine.AstroTime.FromTerrestrialTime(parseFloat(s) - 2451545.0);
  const v = engine.HelioVector(engine.Body.Pluto, time);
  return [v.x, v.y, v.z].map(c => c.toPrecision(17)).join(' ');
});
process.stdout.write(out.join('\n') + '\n');
