function loop_calls(call, count)
%LOOP_CALLS  Calls CALL COUNT times, with the call's number when it takes one.
if nargin(call) > 0
  for j = 1:count
    call(j);
  end
else
  for j = 1:count
    call();
  end
end
end
