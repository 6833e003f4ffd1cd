function assert_refusals(cases)
%ASSERT_REFUSALS  Each row of CASES is a call (a function handle without
%   arguments), then the identifier and the message it must raise.
for k = 1:rows(cases)
  [call, identifier, message] = cases{k, :};
  try
    call();
  catch err
    assert({err.identifier, err.message}, {identifier, message}, func2str(call));
    continue;
  end
  error('no error from case %d: %s', k, func2str(call));
end
end
