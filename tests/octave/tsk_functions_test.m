## The tsk functions in Octave: each against the library's own computations
## (through tsk_library), tskeval also against the toolkit's evalfis, the
## structures of tskread against the toolkit's readfis, and every error
## caught with its identifier and message.

%!function path = data(name)
%!  path = fullfile(getenv('TSK_SOURCE_DIR'), 'tests', 'data', name);
%!endfunction

%!function path = example(name)
%!  path = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', name);
%!endfunction

%!function check_error(code, identifier, message)
%!  try
%!    evalin('caller', code);
%!    error('no error from: %s', code);
%!  catch err
%!    assert(err.identifier, identifier, code);
%!    assert(err.message, message, code);
%!  end
%!endfunction

%!shared fis, x
%! fis = random_fis(4, 2, 9, 7);
%! rand('state', 3);
%! x = 2 * rand(100, 4) - 1;

%!test
%! ## tskeval: the library's Evaluate, and evalfis with aggMethod 'sum', on a
%! ## random model with every shape and untested inputs
%! y = tskeval(fis, x);
%! assert(size(y), [100 2]);
%! assert(y, tsk_library('evaluate', fis, x), 0);
%! reduced = fis;
%! reduced.aggMethod = 'sum';
%! toolkit = evalfis(x, reduced);
%! assert(max(abs(toolkit(:) - y(:)) ./ abs(y(:))) <= 1e-12);
%! ## the example model, from its file, at points inside its ranges
%! g = readfis(example('greenhouse.fis'));
%! pts = [40 * rand(50, 1), 100 * rand(50, 1), -10 + 45 * rand(50, 1)];
%! g.aggMethod = 'sum';
%! y = tskeval(example('greenhouse.fis'), pts);
%! assert(max(max(abs(evalfis(pts, g) - y) ./ max(abs(y)))) <= 1e-12);
%! assert(tskeval(example('greenhouse.txt'), pts), tsk_library('evaluate', example('greenhouse.txt'), pts), 0);

%!test
%! ## tskeval with a feeder: MODEL's external inputs are FEEDER's outputs
%! model = random_fis(4, 2, 4, 11);   # two states, two external inputs
%! feeder = random_fis(2, 2, 3, 12);  # the two states in, the two external inputs out
%! s = 2 * rand(20, 2) - 1;
%! fed = tskeval(feeder, s);
%! assert(tskeval(model, s, feeder), tskeval(model, [s fed]), 1e-12);

%!test
%! ## tsklinearize against linearization and linearaprox of the library
%! model = random_fis(4, 2, 6, 13);  # two states, two external inputs
%! [A, B, y0] = tsklinearize(model, [0.1 -0.2], [0.3; 0.05], 'declared');
%! [LA, LB, Ly] = tsk_library('linearize', model, [0.1 -0.2], [0.3 0.05]);
%! assert({A, B, y0}, {LA, LB, Ly}, 0);
%! ## the default, in one pass over the rules: the same derivatives, summed in another order
%! [A1, B1, y1] = tsklinearize(model, [0.1 -0.2], [0.3; 0.05]);
%! assert({A1, B1, y1}, {A, B, y0}, 1e-12);
%! assert(y0, tskeval(model, [0.1 -0.2 0.3 0.05])', 1e-14);
%! [Ad, Bd] = tsklinearize(model, [0.1 -0.2], [0.3 0.05], 1e-7);
%! [DA, DB] = tsk_library('linearize', model, [0.1 -0.2], [0.3 0.05], 1e-7);
%! assert({Ad, Bd}, {DA, DB}, 0);
%! assert(Ad, A, 1e-5);
%! assert(Bd, B, 1e-5);

%!test
%! ## tskfiring against activation, for each output
%! for o = 1:2
%!   [w, dw] = tskfiring(fis, o, x(1, :));
%!   [lw, ldw] = tsk_library('firing', fis, o, x(1, :));
%!   assert({w, dw}, {lw, ldw}, 0);
%!   assert(tskfiring(fis, o, x(1, :)'), w, 0);
%! end

%!test
%! ## tskparams: the library's vectors; a per-rule read is a slice of the
%! ## whole; a vector written back is read back; the caller's model is kept
%! [a, c] = tsk_library('params', fis);
%! assert(tskparams(fis, 'antecedents'), a', 0);
%! assert(tskparams(fis, 'consequents'), c', 0);
%! assert(tskparams(fis, 'consequents', 2, 3), c(5 * 9 + 2 * 5 + (1:5))', 0);
%! changed = tskparams(fis, 2 * c, 'consequents');
%! [a2, c2] = tsk_library('params', changed);
%! assert({a2, c2}, {a, 2 * c}, 0);
%! assert(tskeval(changed, x), 2 * tskeval(fis, x), 1e-12);  # consequents are linear in c
%! assert(tskparams(fis, 'consequents'), c', 0);
%! assert(changed.input(1).name, fis.input(1).name);

%!test
%! ## tskread: the toolkit's readfis structure, field for field
%! for name = {example('greenhouse.fis'), data('two_output_sugeno.fis')}
%!   ours = tskread(name{1});
%!   theirs = readfis(name{1});
%!   assert(fieldnames(ours), fieldnames(theirs));
%!   assert(ours, theirs);
%! end
%! ## a TXT model: evalfis takes it and agrees with tskeval
%! t = tskread(example('greenhouse.txt'));
%! assert(t.version, 1);
%! assert(t.aggMethod, 'sum');
%! pts = [24 65 18; 10 40 5];
%! assert(evalfis(pts, t), tskeval(example('greenhouse.txt'), pts), 1e-12);

%!test
%! ## tskwrite: a FIS file that the toolkit's readfis reads, untested inputs
%! ## included, evaluating as the model does; a TXT file read back by tskeval
%! file = [tempname() '.fis'];
%! tskwrite(fis, file);
%! back = readfis(file);
%! delete(file);
%! assert({back.input.name}, {fis.input.name});
%! assert(max(max(abs(evalfis(x, back) - tskeval(fis, x)))) <= 1e-12);
%! file = [tempname() '.txt'];
%! tskwrite(fis, file);
%! assert(tskeval(file, x), tskeval(fis, x), 1e-8);  # TXT keeps 10 digits
%! delete(file);

%!test
%! ## tsklist: the library's listing, byte for byte
%! expected = fileread(data('two_inputs_trimf_nomf_listing_p4.txt'));
%! assert(tsklist(data('two_inputs_trimf_nomf.txt'), 4), expected);
%! s = tsklist(example('greenhouse.fis'));
%! start = 'IF inside_temperature is TRAPMF(-10;0;8;16) and humidity is ZMF(40;80)';
%! assert(strncmp(s, start, numel(start)));

%!test
%! ## tskrestore: names, ranges, aggMethod sum and version, straight into the toolkit
%! name = example('greenhouse.fis');
%! reduced = tskrestore(subsystem(name, [1 1 2 2], [5 6 5 6]), name);
%! source = readfis(name);
%! assert({reduced.input.name; reduced.input.range}, {source.input.name; source.input.range});
%! assert({reduced.name, reduced.aggMethod, reduced.version}, {source.name, 'sum', source.version});
%! pts = [24 65 18; 15 30 5];  # where one of the rules kept fires
%! assert(evalfis(pts, reduced), tskeval(reduced, pts), 1e-12);
%! file = [tempname() '.fis'];
%! writefis(reduced, file);
%! back = readfis(file);
%! delete(file);
%! assert(evalfis(pts, back), evalfis(pts, reduced), 1e-12);

%!test
%! ## every error, caught with its identifier and message
%! check_error("tskeval('model.dat', 1)", 'tsk:arguments', ...
%!   ["tskeval: the model must be a FIS structure or the name of a .fis, .txt, .fll or .fcl " ...
%!    "file, not 'model.dat'"]);
%! check_error("tskeval(fis, [1 2])", 'tsk:arguments', ...
%!   'tskeval: X must be a real double matrix with 4 columns, one point per row');
%! check_error("tskeval('missing.txt', 1)", 'tsk:file', ...
%!   "tskeval: cannot open the model missing.txt: No such file or directory");
%! check_error("tsklinearize(fis, [1 2], [0 0], 'exact')", 'tsk:arguments', ...
%!   "tsklinearize: the fourth argument must be a step H or 'declared'");
%! check_error("tsklinearize(fis, [1 2], [])", 'tsk:arguments', ...
%!   'tsklinearize: U must be a real double vector of 2, one value per external input');
%! check_error("tskfiring(fis, 3, x(1, :))", 'tsk:arguments', ...
%!   'tskfiring: OUTPUT must be a whole number from 1 to 2, an output of the model');
%! check_error("tskparams(fis, 'both')", 'tsk:arguments', ...
%!   "tskparams: KIND must be 'antecedents' or 'consequents'");
%! check_error("tskread('x.dat')", 'tsk:arguments', ...
%!   "tskread: FILE must end in .fis, .txt, .fll or .fcl, not 'x.dat'");
%! nowhere = fullfile(tempname(), 'x.txt');
%! check_error(sprintf("tskwrite(fis, '%s')", nowhere), 'tsk:file', ...
%!   sprintf("tskwrite: cannot write %s: No such file or directory", nowhere));
%! check_error("tsklist(fis, 18)", 'tsk:arguments', ...
%!   'tsklist: PRECISION must be a whole number from 1 to 17, the significant digits');
%! check_error("tskrestore(struct('input', 1), fis)", 'tsk:arguments', ...
%!   'tskrestore: FIS must be a FIS structure with the 4 inputs and 2 outputs of MODEL');
%! ## a model the FIS reader refuses: its lines are printed, then the error
%! bad = fis;
%! bad.output(1).mf(1).params = [1 2 3];
%! printed = evalc("try, tskeval(bad, x); catch err, end");
%! assert(printed, sprintf("Error reading TSK's consequent parameters.\n\n"));
%! assert({err.identifier, err.message}, {'tsk:model', ['tskeval: the FIS structure is not a ' ...
%!        'model this library can use (see above)']});
%! ## a model the import refuses: the error names the construct
%! bad = fis;
%! bad.type = 'mamdani';
%! check_error("tskeval(bad, x)", 'tsk:model', ['tskeval: the FIS structure is not a model ' ...
%!   "this library can use: type 'mamdani': a Mamdani model cannot be represented"]);
%! ## a call after an error starts afresh
%! assert(tskeval(fis, x(1, :)), tsk_library('evaluate', fis, x(1, :)), 0);
